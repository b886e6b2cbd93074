#include <QtTest>

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSysInfo>

#include "application.h"
#include "core/platform/deployment_settings.h"
#include "core/platform/toasts.h"

namespace {
velanto::DeploymentSettings withSecretDigest()
{
    velanto::DeploymentSettings deployment = velanto::DeploymentSettings::defaults();
    deployment.technicianAccessDigest = QStringLiteral("0123456789abcdef-not-for-support");
    return deployment;
}
} // namespace

// "Copiar diagnóstico": what reaches the clipboard when a screen asks for it.
class tst_diagnostics : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void copiedFromQml_data();
    void copiedFromQml();

private:
    velanto::Application app{withSecretDigest()};
};

void tst_diagnostics::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Velanto"));
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
    qputenv("VELANTO_LOG_DIR", "/var/tmp/velanto-logs");

    QGuiApplication::clipboard()->clear();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    app.attachTo(&engine);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Velanto\nQtObject { Component.onCompleted: Diagnostics.copyToClipboard() }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
}

void tst_diagnostics::copiedFromQml_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("name and version") << "Velanto 9.8.7";
    QTest::newRow("Qt") << "Qt " + QString::fromLatin1(qVersion());
    QTest::newRow("system") << QStringLiteral("Sistema operacional: %1 (%2 %3, %4)")
                                   .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                                        QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture());
    QTest::newRow("log file") << "Arquivo de log: /var/tmp/velanto-logs/velanto.log";
}

void tst_diagnostics::copiedFromQml()
{
    QFETCH(QString, line);
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines.contains(line), qPrintable(lines.join(u'|')));
    // The deployment settings are not for whoever receives the text.
    QVERIFY(!QGuiApplication::clipboard()->text().contains(QStringLiteral("not-for-support")));

    const QList<velanto::ToastEntry> toasts = app.toasts()->entries();
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first().title(), QStringLiteral("Diagnóstico copiado"));
}

QTEST_MAIN(tst_diagnostics)
#include "tst_diagnostics.moc"
