import QtQuick
import QtQuick.Controls
import Velanto

ConfigsPage { fullyVisible: StackView.status === StackView.Active }
