#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "core/platform/deployment_settings.h"

namespace velanto {

// The application's name, version and build number as the build made them,
// and the maker's links that the about sheet shows (deployment settings).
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
    explicit PackageInfo(QObject *parent = nullptr);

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
