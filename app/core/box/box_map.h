#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QVariant>

namespace velanto {

// A stored map keeps its entries in file order, and its keys may be any typed
// value, so neither QVariantMap nor QVariantHash can stand for it.
struct BoxMap {
    QList<QPair<QVariant, QVariant>> entries;

    friend bool operator==(const BoxMap &a, const BoxMap &b) { return a.entries == b.entries; }
};

} // namespace velanto

Q_DECLARE_METATYPE(velanto::BoxMap)
