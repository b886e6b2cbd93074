#include "core/platform/toasts.h"

#include "core/platform/engine_services.h"

#include <QQmlEngine>
#include <QTimer>

namespace velanto {

Toasts::Toasts(QObject *parent) : QObject(parent), m_list(new ToastListModel(this)) {}

Toasts *Toasts::create(QQmlEngine *engine, QJSEngine *)
{
    Toasts *layer = EngineServices::get<Toasts>(engine, EngineServices::kToasts);
    if (!layer)
        return new Toasts(nullptr);
    QQmlEngine::setObjectOwnership(layer, QQmlEngine::CppOwnership);
    return layer;
}

int Toasts::show(Kind kind, const QString &title, const QString &description, int durationMs)
{
    const int id = ++m_nextId;
    m_list->append({id, static_cast<int>(kind), title, description, durationMs});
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

QVariantList Toasts::items() const
{
    QVariantList items;
    for (const ToastListModel::Toast &toast : m_list->toasts())
        items.append(QVariantMap{{QStringLiteral("id"), toast.id},
                                 {QStringLiteral("kind"), toast.kind},
                                 {QStringLiteral("title"), toast.title},
                                 {QStringLiteral("description"), toast.description},
                                 {QStringLiteral("duration"), toast.duration}});
    return items;
}

void Toasts::dismiss(int id)
{
    m_list->remove(id);
}

void Toasts::dismissAll()
{
    m_list->clear();
}

} // namespace velanto
