/*
 * Supplies the name, version, build number and links for the about sheet. The first three are
 * compiled in; the links come from the settings create() finds on the engine, or else from the
 * defaults.
 */
#include "core/platform/package_info.h"

#include "core/platform/engine_services.h"
#include "core/utils/log.h"

#ifndef VELANTO_VERSION
#error "The build defines VELANTO_VERSION and VELANTO_BUILD_NUMBER for this file"
#endif

namespace velanto {

PackageInfo::PackageInfo(DeploymentSettings deployment, QObject *parent)
    : QObject(parent), m_deployment(std::move(deployment))
{
}

PackageInfo *PackageInfo::create(QQmlEngine *engine, QJSEngine *)
{
    // The object keeps its own copy, so settings attached to the engine later do not reach it.
    if (const std::optional<DeploymentSettings> deployment = EngineServices::deployment(engine))
        return new PackageInfo(*deployment);
    qCCritical(lcApp) << "No application is attached to this QML engine; the about sheet shows the default links";
    return new PackageInfo(DeploymentSettings::defaults());
}

QString PackageInfo::appName()
{
    return QStringLiteral("Velanto");
}

QString PackageInfo::version()
{
    // The macro must expand to a quoted string, as QStringLiteral accepts only a literal.
    return QStringLiteral(VELANTO_VERSION);
}

QString PackageInfo::buildNumber()
{
    return QStringLiteral(VELANTO_BUILD_NUMBER);
}

} // namespace velanto
