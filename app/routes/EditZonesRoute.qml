import QtQuick
import Velanto

EditZonesPage { objectName: "EditZonesPage" }
