#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace velanto {

// A list of records as screens show it. Assigning a new list changes the rows
// one by one (rows changed in place, inserted, moved or removed by the
// record's key) so that delegates live on: the slider under the user's pointer
// survives a reply from the device, and the list does not jump.
//
// Delegates read the record through the role "record" (and its key through
// "key").
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists belong to their controllers")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { RecordRole = Qt::UserRole + 1, KeyRole };

    using KeyOf = std::function<QString(const QVariant &)>;
    using Same = std::function<bool(const QVariant &, const QVariant &)>;

    RecordListModel(KeyOf keyOf, Same same, QObject *parent = nullptr);

    // A model of records of type T, keyed by `keyOf`, compared with T's ==.
    template <typename T>
    static RecordListModel *of(std::function<QString(const T &)> keyOf, QObject *parent)
    {
        return new RecordListModel([keyOf](const QVariant &v) { return keyOf(v.value<T>()); },
                                   [](const QVariant &a, const QVariant &b) { return a.value<T>() == b.value<T>(); },
                                   parent);
    }

    template <typename T>
    void setRecords(const QList<T> &records)
    {
        QVariantList rows;
        rows.reserve(records.size());
        for (const T &record : records)
            rows.append(QVariant::fromValue(record));
        setRows(rows);
    }
    void setRows(const QVariantList &rows);
    // One row more at the end, without looking at the others: for lists that
    // only grow between two whole assignments, at any length.
    template <typename T>
    void append(const T &record)
    {
        appendRow(QVariant::fromValue(record));
    }
    void appendRow(const QVariant &row);

    int count() const { return int(m_rows.size()); }
    Q_INVOKABLE QVariant get(int row) const { return m_rows.value(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    int rowOfKey(const QString &key, int from) const;

    KeyOf m_keyOf;
    Same m_same;
    QVariantList m_rows;
    QStringList m_keys;
};

} // namespace velanto
