/*
 * Draws texts as QR codes and reads them back with the decoder of the same class, so drawing and
 * decoding are checked against each other. The other tests cover the size of the encoded symbol
 * and the two ways of finding nothing: an image without a code gives an empty optional, while a
 * file that is no image throws.
 */
#include <QtTest>

#include <QPainter>

#include "core/platform/qr_code.h"

using namespace velanto;

// The QR code we draw (round modules, round finder patterns) must still be a
// QR code that a reader decodes to exactly the text.
class tst_qr_code : public QObject {
    Q_OBJECT

private slots:
    void drawnCodeDecodesToItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QColor>("dark");
        QTest::addColumn<QColor>("light");
        QTest::newRow("share code") << "QZ-90015098" << 300 << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("share code, small") << "QZ-D41D8CD9" << 120 << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("theme colours") << "QZ-1A2B3C4D" << 300 << QColor("#00302F") << QColor("#EAFFFD");
        // Lower-case letters rule out the compact alphanumeric mode, and 37 characters need more
        // than the smallest symbol.
        QTest::newRow("longer text") << "QZ-90015098 https://example.com/a?b=c" << 400 << QColor(Qt::black)
                                     << QColor(Qt::white);
    }
    void drawnCodeDecodesToItsText()
    {
        QFETCH(QString, text);
        QFETCH(int, pixels);
        QFETCH(QColor, dark);
        QFETCH(QColor, light);
        const QImage image = QrCode::image(text, pixels, dark, light);
        QCOMPARE(image.size(), QSize(pixels, pixels));
        // Compared as an optional, so a code that cannot be read fails here too.
        QCOMPARE(QrCode::decode(image), std::optional<QString>(text));
    }

    void shareCodeFitsTheSmallestSymbol()
    {
        // 21 modules a side is version 1, the smallest QR symbol; the next one has 25.
        QCOMPARE(QrCode::encode("QZ-90015098").size, 21);
    }

    void noCodeInTheImage()
    {
        QImage blank(200, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QCOMPARE(QrCode::decode(blank), std::nullopt);
        // A null image has no pixels at all and must give the same answer as a blank one.
        QCOMPARE(QrCode::decode(QImage()), std::nullopt);
    }

    void fileThatIsNoImageFails()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("not an image");
        // Closing writes the buffered bytes out before decodeFile() opens the path; the file
        // itself stays until the object is destroyed.
        file.close();
        QVERIFY_THROWS_EXCEPTION(std::exception, QrCode::decodeFile(file.fileName()));
    }
};

QTEST_GUILESS_MAIN(tst_qr_code)
#include "tst_qr_code.moc"
