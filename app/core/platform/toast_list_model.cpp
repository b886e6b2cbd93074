/*
 * Keeps the toasts in a list and reports each change to the views by row. Every change to the list
 * sits between the matching begin and end calls that Qt's model contract requires, and
 * countChanged() follows once rows and list agree again.
 */
#include "core/platform/toast_list_model.h"

namespace velanto {

ToastListModel::ToastListModel(QObject *parent) : QAbstractListModel(parent) {}

void ToastListModel::append(const Toast &toast)
{
    // First and last are both the row the new toast will get: with two toasts present, row 2.
    beginInsertRows({}, count(), count());
    m_toasts.append(toast);
    endInsertRows();
    emit countChanged();
}

bool ToastListModel::remove(int id)
{
    for (int row = 0; row < count(); ++row) {
        if (m_toasts.at(row).id != id)
            continue;
        beginRemoveRows({}, row, row);
        m_toasts.removeAt(row);
        endRemoveRows();
        emit countChanged();
        return true;
    }
    return false;
}

void ToastListModel::clear()
{
    // An empty list would give the range 0 to -1, which beginRemoveRows() does not allow.
    if (m_toasts.isEmpty())
        return;
    beginRemoveRows({}, 0, count() - 1);
    m_toasts.clear();
    endRemoveRows();
    emit countChanged();
}

int ToastListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a toast, and toasts have no children.
    return parent.isValid() ? 0 : count();
}

QVariant ToastListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Toast &toast = m_toasts.at(index.row());
    switch (role) {
    case ToastIdRole:
        return toast.id;
    case KindRole:
        return toast.kind;
    case TitleRole:
        return toast.title;
    case DescriptionRole:
        return toast.description;
    case DurationRole:
        return toast.duration;
    default:
        return {};
    }
}

QHash<int, QByteArray> ToastListModel::roleNames() const
{
    return {{ToastIdRole, "toastId"},
            {KindRole, "kind"},
            {TitleRole, "title"},
            {DescriptionRole, "description"},
            {DurationRole, "duration"}};
}

} // namespace velanto
