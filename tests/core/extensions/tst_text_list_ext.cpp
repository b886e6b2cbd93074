/*
 * Checks small helpers for strings, lists and text fields by comparing their results with fixed
 * values. The string helpers share one table whose first column names the helper to call, so a new
 * case is usually just a new row. The list tests set the helper that returns a changed copy
 * against the one that changes its argument. The last test passes an edited value through the
 * upper-case formatter and looks at the text and both ranges.
 */
#include <QtTest>

#include "core/extensions/list_ext.h"
#include "core/extensions/string_ext.h"
#include "core/extensions/text_field_format_ext.h"

using namespace velanto;

class tst_text_list_ext : public QObject {
    Q_OBJECT
private slots:
    void stringOperations_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("or keeps text") << "or" << "Sala" << "Sala";
        // Empty text is replaced by three dots as a placeholder.
        QTest::newRow("or of empty") << "or" << "" << "...";
        QTest::newRow("numbersOnly group") << "numbersOnly" << "G12" << "12";
        QTest::newRow("numbersOnly decibels") << "numbersOnly" << "-3.5dB" << "-3.5";
        QTest::newRow("numbersOnly nothing") << "numbersOnly" << "abc" << "";
        // Characters are filtered one by one and the result is not checked as a number, so a
        // second dot or an inner minus stays.
        QTest::newRow("numbersOnly no validation") << "numbersOnly" << "1-2.3.4" << "1-2.3.4";
        QTest::newRow("lettersOnly model") << "lettersOnly" << "RA4z4" << "RAz";
        QTest::newRow("lettersOnly blank") << "lettersOnly" << "Zona 1" << "Zona";
        // Only unaccented letters are kept, so the Á is dropped rather than turned into A.
        QTest::newRow("lettersOnly accents") << "lettersOnly" << "Área" << "rea";
        QTest::newRow("removeSpecialChars") << "removeSpecialChars" << "a\tb\r\n" << "ab";
        // Blanks and commas are not among the characters removed, and the ends are not trimmed.
        QTest::newRow("removeSpecialChars keeps blanks") << "removeSpecialChars" << " a, b " << " a, b ";
        QTest::newRow("capitalize") << "capitalize" << "zona" << "Zona";
        // Only the first character changes; the rest is not put into lower case.
        QTest::newRow("capitalize rest unchanged") << "capitalize" << "zONA" << "ZONA";
        QTest::newRow("capitalize one char") << "capitalize" << "z" << "Z";
        QTest::newRow("capitalize empty") << "capitalize" << "" << "";
        QTest::newRow("capitalize digit first") << "capitalize" << "1a" << "1a";
        QTest::newRow("md5") << "getMd5" << "abc" << "900150983cd24fb0d6963f7d28e17f72";
        // The id is "QZ-" and the first eight hex digits of the MD5 in upper case: 900150983c...
        // in the row above gives 90015098.
        QTest::newRow("projectId") << "toProjectId" << "abc" << "QZ-90015098";
        QTest::newRow("projectId empty") << "toProjectId" << "" << "QZ-D41D8CD9";
    }

    void stringOperations()
    {
        QFETCH(QString, op);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString actual;
        // Each name in the "op" column needs a branch here; a name without one would leave actual
        // null.
        if (op == "or") actual = StringExt::or_(input);
        else if (op == "numbersOnly") actual = StringExt::numbersOnly(input);
        else if (op == "lettersOnly") actual = StringExt::lettersOnly(input);
        else if (op == "removeSpecialChars") actual = StringExt::removeSpecialChars(input);
        else if (op == "capitalize") actual = StringExt::capitalize(input);
        else if (op == "getMd5") actual = StringExt::getMd5(input);
        else if (op == "toProjectId") actual = StringExt::toProjectId(input);
        QCOMPARE(actual, expected);
    }

    void isNotNullOrEmpty()
    {
        QVERIFY(!StringExt::isNotNullOrEmpty(std::nullopt));
        QVERIFY(!StringExt::isNotNullOrEmpty(QString()));
        // A single blank counts as content, as the text is not trimmed first.
        QVERIFY(StringExt::isNotNullOrEmpty(QStringLiteral(" ")));
    }

    void withReplacementLeavesOriginal()
    {
        const QList<int> list{1, 2, 3, 2};
        const QList<int> copy = ListExt::withReplacement(list, [](int v) { return v == 2; }, 9);
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(copy, (QList<int>{1, 9, 3, 9})); // both equal matches replaced
        QCOMPARE(list, (QList<int>{1, 2, 3, 2}));
        // The predicate accepts everything, but an empty list has no element to replace and stays
        // empty.
        QCOMPARE(ListExt::withReplacement(QList<int>{}, [](int) { return true; }, 9), QList<int>{});
        QCOMPARE(ListExt::withReplacement(list, [](int) { return false; }, 9), list);
    }

    void replaceWhereInPlace()
    {
        QList<QString> list{"a", "b", "a"};
        // The list itself is changed and both matches are replaced, unlike withReplacement, which
        // leaves its argument alone.
        ListExt::replaceWhere(list, [](const QString &s) { return s == "a"; }, QStringLiteral("z"));
        QCOMPARE(list, (QList<QString>{"z", "b", "z"}));
    }

    void upperCaseFormatterKeepsSelectionAndClearsComposing()
    {
        const auto formatters = TextFieldFormatExt::upperCase();
        QCOMPARE(formatters.size(), 1);
        // The text is followed by the selection, 2 to 4, and the composing range, 0 to 2. Upper
        // case keeps the length here, so the selection still covers the same letters, while the
        // composing range is reset to -1.
        TextEditingValue edited{"qz-ab", 2, 4, 0, 2};
        const TextEditingValue out = TextFieldFormatExt::applyFormatters(formatters, {}, edited);
        QCOMPARE(out.text, QStringLiteral("QZ-AB"));
        QCOMPARE(out.selectionStart, 2);
        QCOMPARE(out.selectionEnd, 4);
        QCOMPARE(out.composingStart, -1);
        QCOMPARE(out.composingEnd, -1);
    }
};

QTEST_GUILESS_MAIN(tst_text_list_ext)
#include "tst_text_list_ext.moc"
