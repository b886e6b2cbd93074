#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>

class QTcpSocket;

namespace velanto::devicesim {

// One client connection of a simulated device: cuts the incoming bytes into
// request lines and writes replies on a schedule, so that latency and split
// replies keep their order.
class DeviceConnection : public QObject {
    Q_OBJECT
public:
    DeviceConnection(QTcpSocket *socket, QObject *parent);

    // Queues text to go out delayMs from now, cut into `chunks` pieces gapMs apart.
    void send(const QByteArray &bytes, int delayMs, int chunks, int gapMs);
    // Closes the connection once everything queued before has been written.
    void closeAfterQueued(int delayMs);
    void abort();

    int handledRequests() const { return m_handled; }
    void countRequest() { ++m_handled; }
    bool isClosing() const { return m_closing; }
    // Something is still to be written (held back by latency or a split).
    bool hasQueued() const { return !m_queue.empty(); }

signals:
    void lineReceived(const QString &line);
    void closed();

private:
    struct Item {
        qint64 due = 0;
        QByteArray bytes;
        bool close = false;
    };
    void enqueue(Item item);
    void flush();
    void readLines();

    QTcpSocket *m_socket;
    QByteArray m_buffer;
    std::deque<Item> m_queue;
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_lastDue = 0;
    int m_handled = 0;
    bool m_closing = false;
};

} // namespace velanto::devicesim
