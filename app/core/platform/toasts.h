#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/models/record_list_model.h"

class QQmlEngine;
class QJSEngine;

namespace velanto {

// One raised toast as the layer shows it.
class ToastEntry {
    Q_GADGET
    QML_VALUE_TYPE(toastEntry)
    Q_PROPERTY(int id READ id CONSTANT)
    // A Toasts::Kind.
    Q_PROPERTY(int kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(int duration READ duration CONSTANT)
public:
    ToastEntry() = default;
    ToastEntry(int id, int kind, QString title, QString description, int duration)
        : m_id(id), m_kind(kind), m_title(std::move(title)), m_description(std::move(description)),
          m_duration(duration)
    {
    }

    int id() const { return m_id; }
    int kind() const { return m_kind; }
    const QString &title() const { return m_title; }
    const QString &description() const { return m_description; }
    // Milliseconds.
    int duration() const { return m_duration; }

    bool operator==(const ToastEntry &) const = default;

private:
    int m_id = 0;
    int m_kind = 0;
    QString m_title;
    QString m_description;
    int m_duration = 0;
};

// The toast layer's contents: every screen raises toasts here and the layer
// over the whole window shows them until their duration ends or all are
// dismissed.
class Toasts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The raised toasts, oldest first, row by row (ToastEntry records): a
    // toast already on screen is not built again when another comes or goes.
    Q_PROPERTY(velanto::RecordListModel *toastList READ toastList CONSTANT)
public:
    enum class Kind { Error, Success, Information };
    Q_ENUM(Kind)

    // Not default-constructible, so that QML uses the application's layer.
    explicit Toasts(QObject *parent);

    // The layer of the application attached to `engine`; an engine without one
    // (a control shown on its own) gets a layer of its own.
    static Toasts *create(QQmlEngine *engine, QJSEngine *);

    RecordListModel *toastList() const { return m_list; }
    const QList<ToastEntry> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }

    Q_INVOKABLE int show(velanto::Toasts::Kind kind, const QString &title, const QString &description = {},
                         int durationMs = 2000);
    Q_INVOKABLE int showError(const QString &title, const QString &description = {}, int durationMs = 2000);
    Q_INVOKABLE int showSuccess(const QString &title, const QString &description = {}, int durationMs = 2000);
    Q_INVOKABLE int showInformation(const QString &title, const QString &description = {}, int durationMs = 2000);
    Q_INVOKABLE void dismiss(int id);
    Q_INVOKABLE void dismissAll();

private:
    void setEntries(QList<ToastEntry> entries);

    QList<ToastEntry> m_entries;
    RecordListModel *m_list;
    int m_nextId = 0;
};

} // namespace velanto

Q_DECLARE_METATYPE(velanto::ToastEntry)
