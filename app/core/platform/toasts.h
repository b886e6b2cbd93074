#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace velanto {

// The toast layer's contents: every screen raises toasts here and the layer
// over the whole window shows them until their duration ends or all are
// dismissed.
class Toasts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList items READ items NOTIFY itemsChanged)
public:
    enum class Kind { Error, Success, Information };
    Q_ENUM(Kind)

    // Not default-constructible, so that QML uses the application's layer.
    explicit Toasts(QObject *parent);

    // The application's one layer.
    static Toasts *instance();
    static Toasts *create(QQmlEngine *, QJSEngine *);

    // Each item: id, kind, title, description, duration (ms).
    QVariantList items() const { return m_items; }
    int count() const { return m_items.size(); }

    Q_INVOKABLE int show(velanto::Toasts::Kind kind, const QString &title, const QString &description = {},
                         int durationMs = 2000);
    Q_INVOKABLE int showError(const QString &title, const QString &description = {}, int durationMs = 2000);
    Q_INVOKABLE int showSuccess(const QString &title, const QString &description = {}, int durationMs = 2000);
    Q_INVOKABLE int showInformation(const QString &title, const QString &description = {}, int durationMs = 2000);
    Q_INVOKABLE void dismiss(int id);
    Q_INVOKABLE void dismissAll();

signals:
    void itemsChanged();

private:
    QVariantList m_items;
    int m_nextId = 0;
};

} // namespace velanto
