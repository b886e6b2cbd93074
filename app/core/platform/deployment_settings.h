#pragma once

#include <QString>
#include <QUrl>

namespace velanto {

// What a deployment provides: compiled-in defaults, each overridable by an
// environment variable (VELANTO_…). Read once, by the program's start, and
// handed to the application, which passes each setting on to whoever uses it.
struct DeploymentSettings {
    // MD5 of a valid technician access code, 32 lower-case hexadecimal digits.
    QString technicianAccessDigest;
    // The full upload endpoint; its path is "/orvanaprofile/upload".
    QUrl uploadUrl;
    // Where shared files are fetched from: this, then the share code. Ends in "/".
    QUrl shareBaseUrl;
    // The about sheet's links and the titles shown for them.
    QUrl siteUrl;
    QString siteTitle;
    QUrl instagramUrl;
    QString instagramTitle;

    static DeploymentSettings defaults();
    static DeploymentSettings fromEnvironment();
};

// Whether the share service may be reached at `url`: HTTPS anywhere, plain
// HTTP only on a loopback host (the local stand-in). Anything else would send
// a user's installation, or take a file for it, in clear over a network.
bool isAllowedServiceUrl(const QUrl &url);

} // namespace velanto
