#pragma once

#include <QList>

namespace velanto::ListExt {

// Positions are found by value equality, not by the walk's own index: a matching
// element is looked up again with indexOf, so the first element equal to it is
// the one replaced. For records compared by identity this is the same element.
template <typename T, typename Test>
void replaceWhere(QList<T> &list, Test test, const T &replacement)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!test(list.at(i)))
            continue;
        const qsizetype at = list.indexOf(list.at(i));
        list.removeAt(at);
        list.insert(at, replacement);
    }
}

template <typename T, typename Test>
QList<T> withReplacement(const QList<T> &list, Test test, const T &replacement)
{
    QList<T> copy = list;
    replaceWhere(copy, test, replacement);
    return copy;
}

} // namespace velanto::ListExt
