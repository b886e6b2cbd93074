#pragma once

#include <QList>
#include <QString>

#include "core/models/socket_connection.h"

namespace velanto {

// The device connections a controller owns, keyed by device address, kept in
// insertion order (connections are opened and listened to in project order).
class ConnectionTable {
public:
    bool contains(const QString &ip) const { return find(ip) != nullptr; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }

    // Null when there is no connection under `ip`.
    SocketConnection *find(const QString &ip);
    const SocketConnection *find(const QString &ip) const;

    // Replaces the connection stored under `connection.ip` in place, or appends it.
    void insert(const SocketConnection &connection);
    void remove(const QString &ip);
    void clear() { m_entries.clear(); }

    QList<QString> keys() const;
    const QList<SocketConnection> &values() const { return m_entries; }

private:
    QList<SocketConnection> m_entries;
};

} // namespace velanto
