#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "core/platform/deployment_settings.h"

class QQmlEngine;
class QJSEngine;

namespace velanto {

// The application's name, version and build number as the build made them,
// and the maker's links that the about sheet shows (the deployment settings
// of the application attached to the engine).
class PackageInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString buildNumber READ buildNumber CONSTANT)
    Q_PROPERTY(QUrl siteUrl READ siteUrl CONSTANT)
    Q_PROPERTY(QString siteTitle READ siteTitle CONSTANT)
    Q_PROPERTY(QUrl instagramUrl READ instagramUrl CONSTANT)
    Q_PROPERTY(QString instagramTitle READ instagramTitle CONSTANT)
public:
    explicit PackageInfo(DeploymentSettings deployment, QObject *parent = nullptr);
    static PackageInfo *create(QQmlEngine *engine, QJSEngine *);

    static QString appName();
    static QString version();
    static QString buildNumber();
    QUrl siteUrl() const { return m_deployment.siteUrl; }
    QString siteTitle() const { return m_deployment.siteTitle; }
    QUrl instagramUrl() const { return m_deployment.instagramUrl; }
    QString instagramTitle() const { return m_deployment.instagramTitle; }

private:
    DeploymentSettings m_deployment;
};

} // namespace velanto
