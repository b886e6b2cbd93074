#include "core/platform/diagnostics.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSysInfo>

#include "core/platform/toasts.h"
#include "core/utils/boundary.h"
#include "core/utils/log_file.h"

namespace velanto {

QString Diagnostics::summary()
{
    return QStringLiteral("%1 %2\nQt %3\nSistema operacional: %4 (%5 %6, %7)\nArquivo de log: %8\n")
        .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
             QString::fromLatin1(qVersion()), QSysInfo::prettyProductName(), QSysInfo::kernelType(),
             QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture(), logFilePath());
}

void Diagnostics::copyToClipboard()
{
    guarded("Diagnostics.copyToClipboard", [] {
        QGuiApplication::clipboard()->setText(summary());
        Toasts::instance()->showSuccess(QStringLiteral("Diagnóstico copiado"));
    });
}

} // namespace velanto
