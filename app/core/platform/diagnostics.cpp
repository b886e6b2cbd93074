/*
 * Gathers facts about the program and its system into one text and puts that text on the clipboard
 * when asked. QML obtains the object through create(), which takes the toasts attached to the same
 * engine, while the text is built without any instance.
 */
#include "core/platform/diagnostics.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSysInfo>

#include "core/platform/engine_services.h"
#include "core/platform/toasts.h"
#include "core/utils/boundary.h"
#include "core/utils/log_file.h"

namespace velanto {

Diagnostics::Diagnostics(Toasts *toasts, QObject *parent) : QObject(parent), m_toasts(toasts) {}

Diagnostics *Diagnostics::create(QQmlEngine *engine, QJSEngine *)
{
    return new Diagnostics(EngineServices::get<Toasts>(engine, EngineServices::kToasts));
}

QString Diagnostics::summary()
{
    // One arg() call fills all eight markers in a single pass, so a percent sign inside a value,
    // such as the log path, is not taken for a marker.
    return QStringLiteral("%1 %2\nQt %3\nSistema operacional: %4 (%5 %6, %7)\nArquivo de log: %8\n")
        .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
             QString::fromLatin1(qVersion()), QSysInfo::prettyProductName(), QSysInfo::kernelType(),
             QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture(), logFilePath());
}

void Diagnostics::copyToClipboard()
{
    guarded("Diagnostics.copyToClipboard", [this] {
        QGuiApplication::clipboard()->setText(summary());
        // Null when no toasts were attached or they have since been destroyed; the copy above has
        // been made either way.
        if (m_toasts)
            m_toasts->showSuccess(QStringLiteral("Diagnóstico copiado"));
    });
}

} // namespace velanto
