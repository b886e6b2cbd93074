#pragma once

// A plain line client for talking to the simulator in tests: no application code.

#include <QHostAddress>
#include <QStringList>
#include <QTcpSocket>
#include <QTest>

class TestLineClient {
public:
    static constexpr int kWaitMs = 3000;

    // Every wait runs the event loop: the simulated devices of a test live on it.
    bool connectTo(const QHostAddress &address, quint16 port)
    {
        socket.connectToHost(address, port);
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, kWaitMs);
    }

    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    void sendLine(const QString &line) { send(line.toLatin1() + "\r\n"); }

    // The next `count` complete lines, or fewer when the wait runs out or the
    // connection ends first.
    QStringList readLines(int count, int waitMs = kWaitMs)
    {
        // Running out of time is not a failure here: the caller compares what came.
        (void)QTest::qWaitFor([&] {
            take();
            return lines.size() >= count || socket.state() == QAbstractSocket::UnconnectedState;
        }, waitMs);
        take();
        const QStringList got = lines.mid(0, count);
        lines = lines.mid(got.size());
        return got;
    }
    QString readLine(int waitMs = kWaitMs) { return readLines(1, waitMs).value(0); }

    // Sends a request and returns the first `count` reply lines.
    QStringList ask(const QString &line, int count = 1)
    {
        sendLine(line);
        return readLines(count);
    }

    bool waitForDisconnected()
    {
        return QTest::qWaitFor([&] {
            take();
            return socket.state() == QAbstractSocket::UnconnectedState;
        }, kWaitMs);
    }

    QTcpSocket socket;
    QByteArray raw;        // everything received, as received
    int chunkCount = 0;    // how many reads delivered data
    QStringList lines;     // complete lines not yet handed out

private:
    void take()
    {
        const QByteArray chunk = socket.readAll();
        if (chunk.isEmpty())
            return;
        ++chunkCount;
        raw += chunk;
        pending += chunk;
        qsizetype end;
        // Replies end with "\r\n"; anything else is left pending and shows up as a missing line.
        while ((end = pending.indexOf("\r\n")) >= 0) {
            lines << QString::fromLatin1(pending.left(end));
            pending.remove(0, end + 2);
        }
    }
    QByteArray pending;
};
