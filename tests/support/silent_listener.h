#pragma once

// An address that never answers: a listening socket whose accept queue is
// full, so the kernel drops every further connection request and a dialler
// waits until its own time-out. Loopback only.
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace testsupport {

class SilentListener {
public:
    SilentListener(const QString &address, quint16 port)
    {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        inet_pton(AF_INET, address.toLatin1().constData(), &where.sin_addr);
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0
            || ::listen(m_listener, 0) != 0)
            return;
        // A backlog of 0 still queues one connection; a few more make sure.
        for (int i = 0; i < 3; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr *>(&where), sizeof where);
            m_fillers.push_back(filler);
        }
        m_ok = true;
    }
    ~SilentListener()
    {
        for (int fd : m_fillers)
            ::close(fd);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    bool isListening() const { return m_ok; }

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
    bool m_ok = false;
};

} // namespace testsupport
