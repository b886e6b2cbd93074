/*
 * Feeds chunks of bytes to a ChunkAssembler and checks which whole lines come out and what stays
 * in its buffer. Each chunk is first turned into text by chunkText, then passed to feed, which
 * returns the lines completed so far and keeps the rest for the next call. The result therefore
 * depends on feeding one assembler in order. A second test passes the length limit and checks that
 * the assembler can be used afterwards.
 */
#include <QtTest>

#include "core/device/chunk_assembler.h"
#include "core/utils/app_exception.h"

using namespace velanto;

// Data columns are stored by metatype; this declares the list type of the "chunks" column.
Q_DECLARE_METATYPE(QList<QByteArray>)

class tst_chunk_assembler : public QObject {
    Q_OBJECT
private slots:
    // Chunks as a device's reads deliver them; the lines they complete, and
    // the line left unfinished.
    void assembly_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("leftOver");

        QTest::newRow("reply split in two")
            << QList<QByteArray>{"qz_vol_se", "t,a1b2c3,Z1,40\n"} << QStringList{"qz_vol_set,a1b2c3,Z1,40"} << "";
        QTest::newRow("three chunks, only the last ends the line")
            << QList<QByteArray>{"qz_vol_set,a1", "b2c3,Z1", ",40\r\n"} << QStringList{"qz_vol_set,a1b2c3,Z1,40"}
            << "";
        QTest::newRow("two lines in one chunk are two lines")
            << QList<QByteArray>{"qz_vol_set,a,Z1,1\r\nqz_vol_set,a,Z2,2\r\n"}
            << QStringList{"qz_vol_set,a,Z1,1", "qz_vol_set,a,Z2,2"} << "";
        QTest::newRow("a line ended inside a chunk is not held back by the next one's start")
            << QList<QByteArray>{"qz_vol_set,a,Z1,1\nqz_vol", "_set,a,Z2,2\n"}
            << QStringList{"qz_vol_set,a,Z1,1", "qz_vol_set,a,Z2,2"} << "";
        // No line is complete without the LF, but the CR is already gone from what the buffer
        // shows.
        QTest::newRow("a chunk ending in a lone CR waits")
            << QList<QByteArray>{"qz_vol_set,a,Z1,1\r"} << QStringList{} << "qz_vol_set,a,Z1,1";
        QTest::newRow("an error line is a line like any other")
            << QList<QByteArray>{"qz_vol_set,a,Z1,1\nqz_vol_set,a,ERROR x\n"}
            << QStringList{"qz_vol_set,a,Z1,1", "qz_vol_set,a,ERROR x"} << "";
        // Each byte becomes one character, so 0xE9 and 0xFF survive although they are not valid
        // UTF-8.
        QTest::newRow("bytes are Latin-1")
            << QList<QByteArray>{"qz_x,\xe9\xff\n"} << QStringList{QString::fromLatin1("qz_x,\xe9\xff")} << "";
        QTest::newRow("empty lines are skipped") << QList<QByteArray>{"\r\n\n", "qz_a\n\n"} << QStringList{"qz_a"}
                                                 << "";
    }
    void assembly()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, lines);
        QFETCH(QString, leftOver);
        ChunkAssembler assembler;
        QStringList got;
        // The same assembler takes all the chunks, since an unfinished line lives only in its
        // buffer between calls.
        for (const QByteArray &chunk : chunks)
            got += assembler.feed(ChunkAssembler::chunkText(chunk));
        QCOMPARE(got, lines);
        QCOMPARE(assembler.buffer(), leftOver);
    }

    // A device that never ends its line cannot grow the buffer without bound;
    // after the overflow the next line arrives whole and alone.
    void overlongLineIsDroppedAndReported()
    {
        // With a limit of 16, the first ten characters fit and are held; ten more would make 20,
        // so the second feed throws.
        ChunkAssembler assembler(16);
        QVERIFY(assembler.feed(QStringLiteral("0123456789")).isEmpty());
        QVERIFY_THROWS_EXCEPTION(AppException, assembler.feed(QStringLiteral("0123456789")));
        // The overflow discards the ten characters held earlier too; otherwise they would stand in
        // front of the next line.
        QCOMPARE(assembler.buffer(), QString());
        QCOMPARE(assembler.feed(QStringLiteral("qz_vol_set,a\n")), QStringList{QStringLiteral("qz_vol_set,a")});
    }
};

QTEST_GUILESS_MAIN(tst_chunk_assembler)
#include "tst_chunk_assembler.moc"
