#include <QtTest>

#include "core/device/chunk_assembler.h"
#include "core/utils/app_exception.h"

using namespace velanto;
using Text = ChunkAssembler::Text;

Q_DECLARE_METATYPE(QList<QByteArray>)
Q_DECLARE_METATYPE(QList<velanto::ChunkAssembler::Text>)

namespace QTest {
template <>
char *toString(const QList<Text> &texts)
{
    QStringList parts;
    for (const Text &t : texts)
        parts << (t.isError ? "E:" : "D:") + QString(t.text).replace(u'\n', QLatin1String("\\n"));
    return qstrdup(parts.join(QLatin1String(" | ")).toUtf8().constData());
}
} // namespace QTest

class tst_chunk_assembler : public QObject {
    Q_OBJECT
private slots:
    void assembly_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<Text>>("delivered");
        QTest::addColumn<QString>("leftOver");

        QTest::newRow("reply split in two")
            << QList<QByteArray>{"qz_vol_se", "t,a1b2c3,Z1,40\n"}
            << QList<Text>{{"qz_vol_set,a1b2c3,Z1,40\n", false}} << "";
        QTest::newRow("three chunks, only the last ends the line")
            << QList<QByteArray>{"qz_vol_set,a1", "b2c3,Z1", ",40\r\n"}
            << QList<Text>{{"qz_vol_set,a1b2c3,Z1,40\n", false}} << "";
        QTest::newRow("two lines in one chunk are one text")
            << QList<QByteArray>{"qz_vol_set,a,Z1,1\r\nqz_vol_set,a,Z2,2\r\n"}
            << QList<Text>{{"qz_vol_set,a,Z1,1\nqz_vol_set,a,Z2,2\n", false}} << "";
        QTest::newRow("a break inside a chunk that does not end one waits")
            << QList<QByteArray>{"qz_vol_set,a,Z1,1\nqz_vol", "_set,a,Z2,2\n"}
            << QList<Text>{{"qz_vol_set,a,Z1,1\nqz_vol_set,a,Z2,2\n", false}} << "";
        QTest::newRow("a chunk ending in a lone CR waits")
            << QList<QByteArray>{"qz_vol_set,a,Z1,1\r"} << QList<Text>{} << "qz_vol_set,a,Z1,1";
        QTest::newRow("zone_mode_error is data")
            << QList<QByteArray>{"qz_zone_mode_set,a1b2c3,Z1,zone_mode_error\n"}
            << QList<Text>{{"qz_zone_mode_set,a1b2c3,Z1,zone_mode_error\n", false}} << "";
        QTest::newRow("error in any case, then the next text alone")
            << QList<QByteArray>{"qz_vol_set,a1b2c3,Z1,Error\r\n", "qz_vol_set,a1b2c3,Z1,40\r\n"}
            << QList<Text>{{"qz_vol_set,a1b2c3,Z1,Error\n", true}, {"qz_vol_set,a1b2c3,Z1,40\n", false}} << "";
        QTest::newRow("lock_error is an error")
            << QList<QByteArray>{"qz_eq_lock_set,a,Z1,lock_error\n"}
            << QList<Text>{{"qz_eq_lock_set,a,Z1,lock_error\n", true}} << "";
        QTest::newRow("an error beside a data line takes the whole text")
            << QList<QByteArray>{"qz_vol_set,a,Z1,1\nERROR\n"}
            << QList<Text>{{"qz_vol_set,a,Z1,1\nERROR\n", true}} << "";
        QTest::newRow("upper-case ZONE_MODE_ERROR is an error")
            << QList<QByteArray>{"ZONE_MODE_ERROR\n"} << QList<Text>{{"ZONE_MODE_ERROR\n", true}} << "";
        QTest::newRow("bytes are Latin-1")
            << QList<QByteArray>{"qz_x,\xe9\xff\n"} << QList<Text>{{QString::fromLatin1("qz_x,\xe9\xff\n"), false}} << "";
        QTest::newRow("a bare line feed is a text")
            << QList<QByteArray>{"\r\n"} << QList<Text>{{"\n", false}} << "";
    }
    void assembly()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<Text>, delivered);
        QFETCH(QString, leftOver);
        ChunkAssembler assembler;
        QList<Text> got;
        for (const QByteArray &chunk : chunks)
            if (auto text = assembler.feed(ChunkAssembler::chunkText(chunk)))
                got.append(*text);
        QCOMPARE(got, delivered);
        QCOMPARE(assembler.buffer(), leftOver);
    }

    // A device that never ends its line cannot grow the buffer without bound;
    // after the overflow the next text arrives whole and alone.
    void overlongTextIsDroppedAndReported()
    {
        ChunkAssembler assembler(16);
        QVERIFY(!assembler.feed(QStringLiteral("0123456789")));
        QVERIFY_THROWS_EXCEPTION(AppException, assembler.feed(QStringLiteral("0123456789")));
        QCOMPARE(assembler.buffer(), QString());
        const auto next = assembler.feed(QStringLiteral("qz_vol_set,a\n"));
        QVERIFY(next);
        QCOMPARE(next->text, QStringLiteral("qz_vol_set,a\n"));
    }
};

QTEST_GUILESS_MAIN(tst_chunk_assembler)
#include "tst_chunk_assembler.moc"
