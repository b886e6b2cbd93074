#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/platform/toast_list_model.h"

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
    Q_PROPERTY(velanto::ToastListModel *toastList READ toastList CONSTANT)
public:
    enum class Kind { Error, Success, Information };
    Q_ENUM(Kind)

    // Not default-constructible, so that QML uses the application's layer.
    explicit Toasts(QObject *parent);

    // The layer of the application attached to `engine`; an engine without one
    // (a control shown on its own) gets a layer of its own.
    static Toasts *create(QQmlEngine *engine, QJSEngine *);

    ToastListModel *toastList() const { return m_list; }
    // Each item a map: id, kind, title, description, duration (ms).
    QVariantList items() const;
    int count() const { return m_list->count(); }

    Q_INVOKABLE int show(velanto::Toasts::Kind kind, const QString &title, const QString &description = {},
                         int durationMs = 2000);
    Q_INVOKABLE int showError(const QString &title, const QString &description = {}, int durationMs = 2000);
    Q_INVOKABLE int showSuccess(const QString &title, const QString &description = {}, int durationMs = 2000);
    Q_INVOKABLE int showInformation(const QString &title, const QString &description = {}, int durationMs = 2000);
    Q_INVOKABLE void dismiss(int id);
    Q_INVOKABLE void dismissAll();

private:
    ToastListModel *m_list;
    int m_nextId = 0;
};

} // namespace velanto
