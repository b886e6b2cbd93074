#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace velanto::devicesim {

// Misbehaviour a device can be told to show. Every fault is off by default.
struct DeviceFaults {
    int latencyMs = 0;                 // delay before anything is written
    QSet<QString> noReplyWords;        // acted on, but the requester hears nothing
    bool noReplyAll = false;
    QSet<QString> errorWords;          // answered with an "ERROR" text, nothing changes
    bool errorAll = false;
    int splitChunks = 1;               // every write goes out in this many pieces
    int splitGapMs = 40;               // pause between the pieces
    int closeAfterLines = 0;           // close a connection after answering this many requests
    bool modelUnknown = false;         // "Unknown command!" to the model query
    bool announcing = true;            // UDP announcements on or off
    QHash<QString, QString> cannedReplies; // WORD or WORD,TARGET -> the line sent instead ("{mac}" is the MAC)

    bool silences(const QString &word) const { return noReplyAll || noReplyWords.contains(word); }
    bool fails(const QString &word) const { return errorAll || errorWords.contains(word); }
};

} // namespace velanto::devicesim
