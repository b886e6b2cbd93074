#include "core/platform/router.h"

#include "core/utils/log.h"

namespace velanto {

const QStringList &Router::routeNames()
{
    static const QStringList names{kConfigs, kDeviceConfiguration, kEditZones, kHome, kScanner, kImportData, kStartup};
    return names;
}

Router::Router(QObject *parent) : QObject(parent) {}

// Navigation is asked for from QML and from reactions, where a failure would
// end the program: an unknown route is logged and the pages stay as they are.
bool Router::check(const QString &route) const
{
    if (routeNames().contains(route))
        return true;
    qCCritical(lcApp).noquote() << QStringLiteral("Rota desconhecida: ") + route;
    return false;
}

void Router::push(const QString &route, const QVariantMap &arguments)
{
    if (!check(route))
        return;
    m_stack.append(route);
    emit pushRequested(route, arguments);
    emit stackChanged();
}

void Router::replace(const QString &route, const QVariantMap &arguments)
{
    if (!check(route))
        return;
    if (m_stack.isEmpty())
        m_stack.append(route);
    else
        m_stack.last() = route;
    emit replaceRequested(route, arguments);
    emit stackChanged();
}

void Router::pop()
{
    if (m_stack.size() <= 1)
        return; // the last page stays: there is nowhere to go back to
    m_stack.removeLast();
    emit popRequested();
    emit stackChanged();
}

void Router::replaceThenPush(const QString &route, const QVariantMap &arguments)
{
    if (!check(route))
        return;
    // Replacing the current page and then pushing the same route would show it
    // twice; the user must end with the target as the only page.
    m_stack = QStringList{route};
    emit resetRequested(route, arguments);
    emit stackChanged();
}

} // namespace velanto
