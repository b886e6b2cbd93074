#pragma once

#include <QString>
#include <QStringList>

namespace test {

// The request lines of one command word, in arrival order.
inline QStringList withWord(const QStringList &lines, const QString &word)
{
    QStringList found;
    for (const QString &line : lines)
        if (line.startsWith(word + u','))
            found.append(line);
    return found;
}

} // namespace test
