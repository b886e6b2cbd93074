/*
 * Keeps a list of records and a parallel list of their keys, and tells views about each change.
 * setRows turns the current rows into a new list in three steps: count the keys, remove surplus
 * rows, then walk the new order and update, move or insert. m_rows and m_keys must change together
 * between the same begin and end calls, since lookups by key use the position in m_keys as the
 * row.
 */
#include "core/models/record_list_model.h"


namespace velanto {

RecordListModel::RecordListModel(KeyOf keyOf, Same same, QObject *parent)
    : QAbstractListModel(parent), m_keyOf(std::move(keyOf)), m_same(std::move(same))
{
}

void RecordListModel::appendRow(const QVariant &row)
{
    const int at = count();
    beginInsertRows({}, at, at);
    m_rows.append(row);
    m_keys.append(m_keyOf(row));
    endInsertRows();
    emit countChanged();
}

int RecordListModel::rowOfKey(const QString &key, int from) const
{
    // Starting past the settled rows keeps setRows from taking a row it has already placed.
    for (int row = from; row < m_keys.size(); ++row)
        if (m_keys.at(row) == key)
            return row;
    return -1;
}

void RecordListModel::setRows(const QVariantList &rows)
{
    const int before = count();
    QStringList keys;
    keys.reserve(rows.size());
    for (const QVariant &row : rows)
        keys.append(m_keyOf(row));

    // Rows whose key is gone, or that hold a key more often than the new list.
    QHash<QString, int> wanted;
    // Counting, rather than a set of keys, lets a key occur more than once in a list.
    for (const QString &key : keys)
        ++wanted[key];
    QHash<QString, int> kept;
    for (int row = 0; row < m_keys.size(); ++row)
        ++kept[m_keys.at(row)];
    // Backwards, so a removal does not shift the rows still to be visited. Among equal keys the
    // last go first: from a, b, a to a single a, row 2 and then row 1 are removed and row 0 stays.
    for (int row = int(m_keys.size()) - 1; row >= 0; --row) {
        const QString &key = m_keys.at(row);
        if (kept.value(key) > wanted.value(key)) {
            --kept[key];
            beginRemoveRows({}, row, row);
            m_rows.removeAt(row);
            m_keys.removeAt(row);
            endRemoveRows();
        }
    }

    // Walk the new order: each position is the row already there, a row moved
    // up from further down, or a new row.
    for (int i = 0; i < keys.size(); ++i) {
        // Positions before i already match the new list. From A, B, C to C, A, D: B is gone by
        // now, C moves from 1 to 0, A is in place, and D is inserted at 2.
        const QString &key = keys.at(i);
        if (i < m_keys.size() && m_keys.at(i) == key) {
            if (!m_same(m_rows.at(i), rows.at(i))) {
                // The key is equal, so m_keys needs no change; the signal names only the record
                // role.
                m_rows[i] = rows.at(i);
                emit dataChanged(index(i), index(i), {RecordRole});
            }
            continue;
        }
        const int found = rowOfKey(key, i + 1);
        if (found >= 0) {
            // found is greater than i, so the row moves up and i is its final position; a downward
            // move would need a different destination index.
            beginMoveRows({}, found, found, {}, i);
            m_rows.move(found, i);
            m_keys.move(found, i);
            endMoveRows();
            if (!m_same(m_rows.at(i), rows.at(i))) {
                m_rows[i] = rows.at(i);
                emit dataChanged(index(i), index(i), {RecordRole});
            }
            continue;
        }
        beginInsertRows({}, i, i);
        m_rows.insert(i, rows.at(i));
        m_keys.insert(i, key);
        endInsertRows();
    }
    if (m_rows.size() > keys.size()) {
        beginRemoveRows({}, int(keys.size()), int(m_rows.size()) - 1);
        m_rows.resize(keys.size());
        m_keys.resize(keys.size());
        endRemoveRows();
    }
    // Sent once, after the rows are settled; a reorder or an exchange of equally many rows sends
    // nothing.
    if (count() != before)
        emit countChanged();
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : count();
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    switch (role) {
    case RecordRole:
        return m_rows.at(index.row());
    case KeyRole:
        return m_keys.at(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    return {{RecordRole, "record"}, {KeyRole, "key"}};
}

} // namespace velanto
