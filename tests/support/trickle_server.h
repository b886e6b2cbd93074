#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

// A service that takes every request and never finishes answering it: it
// either stays silent or sends a whole answer one byte at a time, a byte every
// `intervalMs`, so that it never falls silent long enough for a transfer
// time-out. The answer is a few hundred bytes: a client without a deadline
// still ends, a minute or so later. Loopback only.
namespace test {

class TrickleServer : public QObject {
public:
    enum class Mode { Silent, Trickle };

    explicit TrickleServer(Mode mode, int intervalMs = 150) : m_mode(mode), m_interval(intervalMs)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    // http://127.0.0.1:port + `path`.
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    // Connections taken so far: a request is on its way once this grows.
    int connections = 0;

private:
    void serve(QTcpSocket *socket)
    {
        socket->setParent(this);
        ++connections;
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        if (m_mode == Mode::Silent)
            return;
        static const QByteArray answer = QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                                    "Content-Length: 300\r\n\r\n")
                                         + QByteArray(300, ' ');
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent] {
            if (*sent >= answer.size() || socket->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            socket->write(answer.mid((*sent)++, 1));
        });
        timer->start(m_interval);
    }

    QTcpServer m_server;
    Mode m_mode;
    int m_interval;
};

} // namespace test
