/*
 * Supplies the deployment's settings and decides which service URLs are acceptable.
 * fromEnvironment starts from defaults() and lets a variable replace each value separately, so a
 * deployment may set one and keep the rest. isAllowedServiceUrl reads no settings; it first
 * rejects unusable URLs, then decides by scheme and, for plain HTTP, by host.
 */
#include "core/platform/deployment_settings.h"

#include <QHostAddress>

namespace velanto {

namespace {

QString overridden(const char *name, const QString &fallback)
{
    // A variable set to an empty string counts as unset, so it cannot blank out a default.
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

} // namespace

DeploymentSettings DeploymentSettings::defaults()
{
    // The share service's host is a deployment's own; the reserved ".example"
    // domain never resolves, so an unconfigured build sends nobody a project.
    return DeploymentSettings{
        .technicianAccessDigest = QStringLiteral("9b1e47d0a3f2c85e6d7041b9ce2fa83d"),
        .uploadUrl = QUrl(QStringLiteral("https://share.lumetra.example/orvanaprofile/upload")),
        .shareBaseUrl = QUrl(QStringLiteral("https://share.lumetra.example/orvanaprofile/files/")),
        .siteUrl = QUrl(QStringLiteral("https://www.lumetra.com.br/contato")),
        .siteTitle = QStringLiteral("lumetra.com.br"),
        .instagramUrl = QUrl(QStringLiteral("https://www.instagram.com/lumetra.audio")),
        .instagramTitle = QStringLiteral("@lumetra.audio"),
    };
}

DeploymentSettings DeploymentSettings::fromEnvironment()
{
    const DeploymentSettings d = defaults();
    return DeploymentSettings{
        .technicianAccessDigest = overridden("VELANTO_TECH_ACCESS_DIGEST", d.technicianAccessDigest),
        .uploadUrl = QUrl(overridden("VELANTO_UPLOAD_URL", d.uploadUrl.toString())),
        .shareBaseUrl = QUrl(overridden("VELANTO_SHARE_BASE_URL", d.shareBaseUrl.toString())),
        .siteUrl = QUrl(overridden("VELANTO_SITE_URL", d.siteUrl.toString())),
        .siteTitle = overridden("VELANTO_SITE_TITLE", d.siteTitle),
        .instagramUrl = QUrl(overridden("VELANTO_INSTAGRAM_URL", d.instagramUrl.toString())),
        .instagramTitle = overridden("VELANTO_INSTAGRAM_TITLE", d.instagramTitle),
    };
}

bool isAllowedServiceUrl(const QUrl &url)
{
    // A URL with a user name or password is refused even over HTTPS, as is one without a host,
    // such as a relative path.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // An address literal only: a name could resolve anywhere.
    const QHostAddress host(url.host());
    // QHostAddress is null for a name, so "localhost" is refused over plain HTTP while a loopback
    // literal passes.
    return !host.isNull() && host.isLoopback();
}

} // namespace velanto
