#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velanto {

// The raised toasts, oldest first, as the toast layer shows them. Rows come
// and go one by one, so a toast already on screen is not built again (and does
// not fade in again) when another is raised or dismissed.
//
// Roles: toastId (a QML property cannot be called "id"), kind, title,
// description, duration (ms).
class ToastListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The toast list belongs to the toast layer")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { ToastIdRole = Qt::UserRole + 1, KindRole, TitleRole, DescriptionRole, DurationRole };

    struct Toast {
        int id = 0;
        int kind = 0;
        QString title;
        QString description;
        int duration = 0;
    };

    explicit ToastListModel(QObject *parent = nullptr);

    const QList<Toast> &toasts() const { return m_toasts; }
    int count() const { return int(m_toasts.size()); }

    void append(const Toast &toast);
    // False when no toast has that id.
    bool remove(int id);
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<Toast> m_toasts;
};

} // namespace velanto
