// Navigation is asked for from QML and from reactions: an unknown route is
// refused without a failure that could end the program.
#include <QSignalSpy>
#include <QtTest>

#include "core/platform/router.h"

using namespace velanto;

class tst_router : public QObject {
    Q_OBJECT

private slots:
    void unknownRouteLeavesThePagesAlone()
    {
        Router router;
        router.push(Router::kHome);
        QSignalSpy requests(&router, &Router::stackChanged);
        QTest::ignoreMessage(QtCriticalMsg, "Rota desconhecida: /nowhere");
        router.push(QStringLiteral("/nowhere"));
        QTest::ignoreMessage(QtCriticalMsg, "Rota desconhecida: /nowhere");
        router.replace(QStringLiteral("/nowhere"));
        QTest::ignoreMessage(QtCriticalMsg, "Rota desconhecida: /nowhere");
        router.replaceThenPush(QStringLiteral("/nowhere"));
        QCOMPARE(router.stack(), QStringList{Router::kHome});
        QCOMPARE(requests.size(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_router)
#include "tst_router.moc"
