import QtQuick
import QtQuick.Controls
import Velanto

ScannerPage {
    id: scanner
    objectName: "ScannerPage"
    controller: Controllers.scannerPage(scanner)
    fullyVisible: StackView.status === StackView.Active
}
