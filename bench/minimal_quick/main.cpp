// The least that any program on our stack does before its first frame: one
// Qt Quick Controls window in the Material style with a tool bar, a label and
// a button. The yardstick for velanto's start-up time and memory (bench/report).
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "import QtQuick.Controls.Material\n"
                    "ApplicationWindow {\n"
                    "  visible: true; width: 800; height: 930; title: 'minimal'\n"
                    "  Material.theme: Material.Dark\n"
                    "  header: ToolBar { Label { anchors.centerIn: parent; text: 'minimal' } }\n"
                    "  Column { anchors.centerIn: parent; spacing: 12\n"
                    "    Label { text: 'Nenhum dispositivo' }\n"
                    "    Button { text: 'Iniciar' } } }");
    if (engine.rootObjects().isEmpty())
        return 1;
    return application.exec();
}
