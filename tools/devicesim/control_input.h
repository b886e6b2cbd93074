#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

namespace velanto::devicesim {

// Reads control commands from a file descriptor (standard input) on the event
// loop. The end of the input only stops reading: the devices keep serving.
class ControlInput : public QObject {
    Q_OBJECT
public:
    explicit ControlInput(int fd, QObject *parent = nullptr);

signals:
    void lineRead(const QString &line);

private:
    void readAvailable();

    int m_fd;
    QSocketNotifier *m_notifier;
    QByteArray m_buffer;
};

// Turns SIGINT and SIGTERM into a Qt signal through a self-pipe.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);

signals:
    void stopRequested();
};

} // namespace velanto::devicesim
