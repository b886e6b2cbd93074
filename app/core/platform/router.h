#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace velanto {

// Owns the named routes' page stack. Controllers navigate through it; the
// window's StackView follows its requests. A route that is not one of the
// known routes is refused and logged; nothing navigates then.
class Router : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The router belongs to the application")
    Q_PROPERTY(QStringList stack READ stack NOTIFY stackChanged)
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY stackChanged)
    // The route names for QML, so that the page table spells none of them.
    Q_PROPERTY(QString configsRoute READ configsRoute CONSTANT)
    Q_PROPERTY(QString deviceConfigurationRoute READ deviceConfigurationRoute CONSTANT)
    Q_PROPERTY(QString editZonesRoute READ editZonesRoute CONSTANT)
    Q_PROPERTY(QString homeRoute READ homeRoute CONSTANT)
    Q_PROPERTY(QString scannerRoute READ scannerRoute CONSTANT)
    Q_PROPERTY(QString importDataRoute READ importDataRoute CONSTANT)
    Q_PROPERTY(QString startupRoute READ startupRoute CONSTANT)
    Q_PROPERTY(QString initialRoute READ initialRoute CONSTANT)
public:
    static inline const QString kConfigs = QStringLiteral("/modules/configs/pages/configs");
    static inline const QString kDeviceConfiguration = QStringLiteral("/modules/configs/pages/device_configuration");
    static inline const QString kEditZones = QStringLiteral("/modules/home/pages/edit_zones");
    static inline const QString kHome = QStringLiteral("/modules/home/pages/home");
    static inline const QString kScanner = QStringLiteral("/modules/scanner/pages/scanner");
    static inline const QString kImportData = QStringLiteral("/modules/shared/pages/import_data");
    static inline const QString kStartup = QStringLiteral("/modules/startup/pages/startup");
    static const QStringList &routeNames();

    explicit Router(QObject *parent = nullptr);

    QStringList stack() const { return m_stack; }
    static QString configsRoute() { return kConfigs; }
    static QString deviceConfigurationRoute() { return kDeviceConfiguration; }
    static QString editZonesRoute() { return kEditZones; }
    static QString homeRoute() { return kHome; }
    static QString scannerRoute() { return kScanner; }
    static QString importDataRoute() { return kImportData; }
    static QString startupRoute() { return kStartup; }
    static QString initialRoute() { return kStartup; }
    QString currentRoute() const { return m_stack.isEmpty() ? QString() : m_stack.last(); }

    Q_INVOKABLE void push(const QString &route, const QVariantMap &arguments = {});
    // Replaces the top page by `route`.
    Q_INVOKABLE void replace(const QString &route, const QVariantMap &arguments = {});
    Q_INVOKABLE void pop();
    // Replace, then push: the target ends up as the only page on the stack.
    Q_INVOKABLE void replaceThenPush(const QString &route, const QVariantMap &arguments = {});

signals:
    void stackChanged();
    // For the view: perform the operation on its StackView.
    void pushRequested(const QString &route, const QVariantMap &arguments);
    void replaceRequested(const QString &route, const QVariantMap &arguments);
    void popRequested();
    // The page stack now holds only `route` (after replaceThenPush).
    void resetRequested(const QString &route, const QVariantMap &arguments);

private:
    bool check(const QString &route) const;
    QStringList m_stack;
};

} // namespace velanto
