/*
 * Brings two outside event sources onto the Qt event loop: bytes on a descriptor become lineRead()
 * signals, and SIGINT or SIGTERM becomes stopRequested(). Both wait on a QSocketNotifier, so the
 * receivers run from the loop and not inside a signal handler. A partial line stays in m_buffer
 * until its line feed or the end of input arrives.
 */
#include "control_input.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace velanto::devicesim {

ControlInput::ControlInput(int fd, QObject *parent)
    : QObject(parent), m_fd(fd), m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &ControlInput::readAvailable);
}

void ControlInput::readAvailable()
{
    char chunk[4096];
    // One read per activation is enough: the notifier fires again while bytes remain, and a second
    // read could block the loop.
    const ssize_t got = ::read(m_fd, chunk, sizeof chunk);
    if (got <= 0) {
        // End of input (or a broken one): stop listening, keep serving.
        m_notifier->setEnabled(false);
        if (!m_buffer.isEmpty())
            emit lineRead(QString::fromLocal8Bit(std::exchange(m_buffer, {})));
        return;
    }
    m_buffer.append(chunk, got);
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        emit lineRead(QString::fromLocal8Bit(line).trimmed());
    }
}

namespace {
int g_signalFds[2] = {-1, -1};

void onStopSignal(int)
{
    // write() is async-signal-safe, while emitting a Qt signal from here would not be.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalFds[0], &byte, 1);
}
} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        [[maybe_unused]] const auto got = ::read(g_signalFds[1], &byte, 1);
        emit stopRequested();
    });
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace velanto::devicesim
