/*
 * Stores connections in a list and searches it from the front by address. Pointers from find lead
 * into that list, so an insert or remove may leave them dangling.
 */
#include "core/models/connection_table.h"

namespace velanto {

SocketConnection *ConnectionTable::find(const QString &ip)
{
    for (SocketConnection &connection : m_entries)
        if (connection.ip == ip)
            return &connection;
    return nullptr;
}

const SocketConnection *ConnectionTable::find(const QString &ip) const
{
    for (const SocketConnection &connection : m_entries)
        if (connection.ip == ip)
            return &connection;
    return nullptr;
}

void ConnectionTable::insert(const SocketConnection &connection)
{
    // Searching first keeps one entry per address; a plain append would hide the new connection
    // behind the old one.
    if (SocketConnection *existing = find(connection.ip))
        *existing = connection;
    else
        m_entries.append(connection);
}

void ConnectionTable::remove(const QString &ip)
{
    m_entries.removeIf([&ip](const SocketConnection &connection) { return connection.ip == ip; });
}

QList<QString> ConnectionTable::keys() const
{
    QList<QString> ips;
    for (const SocketConnection &connection : m_entries)
        ips.append(connection.ip);
    return ips;
}

} // namespace velanto
