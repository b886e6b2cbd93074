/*
 * Passes as soon as the test program starts, with no GUI needed.
 */
#include <QtTest>
class tst_smoke : public QObject { Q_OBJECT private slots: void ok() { QVERIFY(true); } };
QTEST_GUILESS_MAIN(tst_smoke)
#include "tst_smoke.moc"
