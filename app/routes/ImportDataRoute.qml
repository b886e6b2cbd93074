import QtQuick
import Velanto

ImportDataPage {
    id: importData
    objectName: "ImportDataPage"
    controller: Controllers.importDataPage(importData)
}
