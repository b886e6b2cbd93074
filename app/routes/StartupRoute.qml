import QtQuick
import Velanto

StartupPage {}
