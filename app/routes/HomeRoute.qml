import QtQuick
import QtQuick.Controls
import Velanto

HomePage {
    objectName: "HomePage"
    controller: Controllers.homePage
    fullyVisible: StackView.status === StackView.Active
}
