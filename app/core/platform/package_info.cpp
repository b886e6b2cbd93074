#include "core/platform/package_info.h"

#ifndef VELANTO_VERSION
#error "The build defines VELANTO_VERSION and VELANTO_BUILD_NUMBER for this file"
#endif

namespace velanto {

PackageInfo::PackageInfo(QObject *parent) : QObject(parent), m_deployment(DeploymentSettings::fromEnvironment()) {}

QString PackageInfo::appName()
{
    return QStringLiteral("Velanto");
}

QString PackageInfo::version()
{
    return QStringLiteral(VELANTO_VERSION);
}

QString PackageInfo::buildNumber()
{
    return QStringLiteral(VELANTO_BUILD_NUMBER);
}

} // namespace velanto
