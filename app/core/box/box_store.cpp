/*
 * Hands out one shared Box for each lower-cased name, so "Notes" and "notes" reach the same box.
 * Each box gets raw pointers to the store and its registry. An opened box stays in m_open until
 * forget or the destructor takes it out.
 */
#include "core/box/box_store.h"

#include "core/utils/app_exception.h"

#include <QDir>

namespace velanto {

BoxStore::~BoxStore()
{
    // The map is emptied first, so a forget during shutdown finds nothing to erase and cannot
    // disturb the loop.
    const auto boxes = m_open;
    m_open.clear();
    for (const BoxPtr &box : boxes)
        box->shutDown();
}

void BoxStore::setHomeDirectory(const QString &path)
{
    QString home = path;
    if (home.endsWith(u'\\'))
        home.chop(1);
    m_home = QDir::cleanPath(home);
}

QString BoxStore::boxFilePath(const QString &name) const
{
    return m_home + u'/' + name.toLower() + QLatin1String(BoxFileExtension);
}

void BoxStore::registerAdapter(std::shared_ptr<const TypeAdapter> adapter)
{
    m_registry.registerAdapter(std::move(adapter));
}

QCoro::Task<BoxPtr> BoxStore::openBox(const QString &name)
{
    const QString lowerName = name.toLower();
    // An open box is returned even if the home directory has changed since.
    if (BoxPtr open = m_open.value(lowerName))
        co_return open;
    if (m_home.isEmpty())
        throw AppException(QStringLiteral("Cannot open box %1: no home directory has been set.").arg(lowerName));
    if (!QDir().mkpath(m_home))
        throw AppException(QStringLiteral("Cannot create the box directory %1.").arg(m_home));

    BoxPtr box = Box::create(this, &m_registry, lowerName, m_home);
    // Inserted only after open succeeds; if it throws, the name stays free for another try.
    box->open();
    m_open.insert(lowerName, box);
    co_return box;
}

bool BoxStore::isBoxOpen(const QString &name) const
{
    return m_open.contains(name.toLower());
}

BoxPtr BoxStore::box(const QString &name) const
{
    return m_open.value(name.toLower());
}

QCoro::Task<void> BoxStore::closeAll()
{
    // Works on a copy, since m_open may change while a close is awaited.
    const auto boxes = m_open.values();
    for (const BoxPtr &box : boxes) {
        if (box->isOpen())
            co_await box->close();
    }
}

void BoxStore::forget(const Box *box)
{
    const auto it = m_open.constFind(box->name());
    // Comparing pointers keeps an old box from removing a newer one of the same name.
    if (it != m_open.cend() && it->get() == box)
        m_open.erase(it);
}

} // namespace velanto
