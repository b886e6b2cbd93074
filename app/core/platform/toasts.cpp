#include "core/platform/toasts.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QTimer>

namespace velanto {

Toasts::Toasts(QObject *parent) : QObject(parent) {}

Toasts *Toasts::instance()
{
    static Toasts *layer = new Toasts(QCoreApplication::instance());
    return layer;
}

Toasts *Toasts::create(QQmlEngine *, QJSEngine *)
{
    Toasts *layer = instance();
    QQmlEngine::setObjectOwnership(layer, QQmlEngine::CppOwnership);
    return layer;
}

int Toasts::show(Kind kind, const QString &title, const QString &description, int durationMs)
{
    const int id = ++m_nextId;
    m_items.append(QVariantMap{{QStringLiteral("id"), id},
                               {QStringLiteral("kind"), static_cast<int>(kind)},
                               {QStringLiteral("title"), title},
                               {QStringLiteral("description"), description},
                               {QStringLiteral("duration"), durationMs}});
    emit itemsChanged();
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
    const auto before = m_items.size();
    m_items.removeIf([id](const QVariant &item) { return item.toMap().value(QStringLiteral("id")).toInt() == id; });
    if (m_items.size() != before)
        emit itemsChanged();
}

void Toasts::dismissAll()
{
    if (m_items.isEmpty())
        return;
    m_items.clear();
    emit itemsChanged();
}

} // namespace velanto
