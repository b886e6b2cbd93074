// The list model behind every list a screen shows: rows follow a new list one
// by one, so that a row kept by key stays the same row.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include "core/models/record_list_model.h"

using namespace velanto;

namespace {

// Records "key=value": the key is what identifies a row.
RecordListModel *makeModel(QObject *parent)
{
    // The key is the text before the first equals sign: "a=1" and "a=2" are the same row with a
    // changed value. The parent owns the model, so callers delete nothing.
    return RecordListModel::of<QString>([](const QString &r) { return r.section(u'=', 0, 0); }, parent);
}

// Reads the rows through data() and a role, the way a view does, so the comparison covers what a
// screen would get.
QStringList rows(const RecordListModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.data(model.index(i), RecordListModel::RecordRole).toString();
    return out;
}

} // namespace

class tst_record_list_model : public QObject {
    Q_OBJECT

private slots:
    void followsNewListRowByRow_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // Rows whose record changed (by key); every other kept row is untouched.
        QTest::addColumn<QStringList>("changed");

        const QStringList abc{"a=1", "b=1", "c=1"};
        QTest::newRow("same list") << abc << abc << QStringList();
        QTest::newRow("one value changes") << abc << QStringList{"a=1", "b=2", "c=1"} << QStringList{"b"};
        QTest::newRow("from empty") << QStringList() << abc << QStringList();
        QTest::newRow("to empty") << abc << QStringList() << QStringList();
        QTest::newRow("insert in the middle") << abc << QStringList{"a=1", "x=1", "b=1", "c=1"} << QStringList();
        QTest::newRow("remove first and last") << abc << QStringList{"b=1"} << QStringList();
        // Rows a and c just change places, which must not count as a data change. Only b has a new
        // value as well.
        QTest::newRow("reversed, one changed") << abc << QStringList{"c=1", "b=5", "a=1"} << QStringList{"b"};
        QTest::newRow("replace all") << abc << QStringList{"x=1", "y=1"} << QStringList();
        // With a key present twice, the first row is kept and its value goes from 1 to 2, while
        // the second row is removed. Matching a=2 to the old second row would report no change and
        // fail here.
        QTest::newRow("duplicate keys") << QStringList{"a=1", "a=2", "b=1"} << QStringList{"a=2", "b=1"}
                                        << QStringList{"a"};
    }
    void followsNewListRowByRow()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, changed);

        QObject owner;
        RecordListModel *model = makeModel(&owner);
        // Attached before the first fill, the tester follows both updates and turns any breach of
        // the model rules, such as a wrong row count around an insert, into a test failure.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->setRecords(before);
        QCOMPARE(rows(*model), before);

        QHash<QString, QPersistentModelIndex> kept;
        for (int i = 0; i < model->rowCount(); ++i) {
            const QString key = before.at(i).section(u'=', 0, 0);
            // Remembers the first row of each key that the new list still has. Later rows with the
            // same key are left out because they may be removed.
            if (!kept.contains(key) && std::any_of(after.cbegin(), after.cend(), [&](const QString &r) {
                    return r.section(u'=', 0, 0) == key;
                }))
                kept.insert(key, QPersistentModelIndex(model->index(i)));
        }
        // The spies start after the first fill, so they count just the signals of the second
        // setRecords().
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
        QSignalSpy counts(model, &RecordListModel::countChanged);

        model->setRecords(after);

        QCOMPARE(rows(*model), after);
        QCOMPARE(model->count(), after.size());
        QCOMPARE(resets.size(), 0);
        // The count is announced once for an update, however many rows come or go: three rows down
        // to one give one signal, and a reversal gives none.
        QCOMPARE(counts.size(), before.size() == after.size() ? 0 : 1);
        QStringList changedKeys;
        // Argument 0 is the first changed index. Its key is read after the update has finished, so
        // the signalled position must still be that of the changed row in the final order.
        for (const QList<QVariant> &signal : changes)
            changedKeys << model->data(signal.at(0).toModelIndex(), RecordListModel::KeyRole).toString();
        QCOMPARE(changedKeys, changed);
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            // A persistent index follows its row through moves and turns invalid when the row is
            // removed. The key is compared too, since a valid index could have ended up on another
            // row.
            QVERIFY2(it.value().isValid(), qPrintable(it.key()));
            QCOMPARE(model->data(it.value(), RecordListModel::KeyRole).toString(), it.key());
        }
    }

    void exposesRecordAndKeyRoles()
    {
        QObject owner;
        RecordListModel *model = makeModel(&owner);
        model->setRecords(QStringList{"a=1"});
        const QHash<int, QByteArray> roles = model->roleNames();
        QCOMPARE(roles.value(RecordListModel::RecordRole), QByteArray("record"));
        QCOMPARE(roles.value(RecordListModel::KeyRole), QByteArray("key"));
        QCOMPARE(model->get(0).toString(), QStringLiteral("a=1"));
        // A row past the end gives an invalid QVariant.
        QVERIFY(!model->get(1).isValid());
    }
};

QTEST_GUILESS_MAIN(tst_record_list_model)
#include "tst_record_list_model.moc"
