// The least a Qt Quick program does before its first frame: the yardstick
// for velanto's start-up time (bench/startup.py).
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window { visible: true; width: 650; height: 730; title: 'minimal'\n"
                    "  Rectangle { anchors.fill: parent; color: '#0E1514'\n"
                    "    Text { anchors.centerIn: parent; text: 'minimal'; color: 'white' } } }");
    if (engine.rootObjects().isEmpty())
        return 1;
    return application.exec();
}
