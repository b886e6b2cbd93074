/*
 * Raises toasts and takes them away again. Showing one adds an entry under a fresh id and starts a
 * timer that dismisses that id. Every change passes through setEntries(), which keeps m_entries
 * and the list model in step.
 */
#include "core/platform/toasts.h"

#include "core/platform/engine_services.h"

#include <QQmlEngine>
#include <QTimer>

namespace velanto {

Toasts::Toasts(QObject *parent)
    : QObject(parent),
      m_list(RecordListModel::of<ToastEntry>([](const ToastEntry &t) { return QString::number(t.id()); }, this))
{
}

Toasts *Toasts::create(QQmlEngine *engine, QJSEngine *)
{
    Toasts *layer = EngineServices::get<Toasts>(engine, EngineServices::kToasts);
    // With no layer attached, QML gets an object of its own, which the engine then owns.
    if (!layer)
        return new Toasts(nullptr);
    // Keeps the engine from deleting the attached layer, which it did not create.
    QQmlEngine::setObjectOwnership(layer, QQmlEngine::CppOwnership);
    return layer;
}

int Toasts::show(Kind kind, const QString &title, const QString &description, int durationMs)
{
    const int id = ++m_nextId;
    setEntries(m_entries + QList<ToastEntry>{ToastEntry(id, static_cast<int>(kind), title, description, durationMs)});
    // The timer holds the id, not a position: if the toast was dismissed earlier, it finds nothing
    // to remove. With `this` as context it does not fire after the layer is gone.
    QTimer::singleShot(durationMs, this, [this, id] { dismiss(id); });
    return id;
}

int Toasts::showError(const QString &title, const QString &description, int durationMs)
{
    return show(Kind::Error, title, description, durationMs);
}

int Toasts::showSuccess(const QString &title, const QString &description, int durationMs)
{
    return show(Kind::Success, title, description, durationMs);
}

int Toasts::showInformation(const QString &title, const QString &description, int durationMs)
{
    return show(Kind::Information, title, description, durationMs);
}

void Toasts::dismiss(int id)
{
    QList<ToastEntry> kept = m_entries;
    kept.removeIf([id](const ToastEntry &t) { return t.id() == id; });
    setEntries(std::move(kept));
}

void Toasts::dismissAll()
{
    setEntries({});
}

void Toasts::setEntries(QList<ToastEntry> entries)
{
    m_entries = std::move(entries);
    m_list->setRecords(m_entries);
}

} // namespace velanto
