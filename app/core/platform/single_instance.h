#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <optional>

#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

class QLocalSocket;

namespace velanto {

// One running program per documents folder. A later start finds the running
// one through a local socket named after the folder, asks it to bring its
// window to the front and ends, instead of failing on the box's lock.
//
// A later start may instead hand over a command of the command line (its
// arguments); the running program performs it and answers with the status and
// the text the start prints. Requests and answers are single lines of bounded
// size, and a peer that does not finish its request in time is dropped.
//
// Whoever answers on that socket can make a start end without a window, so
// it lives in the user's private runtime folder, open to the user alone, and
// is used only while folder and socket are the user's own: anything else is
// left alone and the program starts by itself (the box lock still keeps two
// programs apart).
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,      // nobody else runs on this folder; later starts are answered here
        HandedOver, // a running program has been asked to show its window
        Unanswered, // a program holds the name but did not answer in time
    };

    static constexpr std::chrono::milliseconds kAnswerTimeout{3000};
    // A command waits for devices: a connect and a reply per line it sends.
    static constexpr std::chrono::milliseconds kCommandTimeout{60000};
    static constexpr qsizetype kMaxRequestBytes = 16 * 1024;
    static constexpr qsizetype kMaxAnswerBytes = 1024 * 1024;
    static constexpr qsizetype kMaxArguments = 64;

    struct CommandAnswer {
        int status = 0;
        QString out;
        QString err;
    };
    using CommandHandler = std::function<QCoro::Task<CommandAnswer>(QStringList arguments)>;

    enum class Forward {
        Answered,   // the running program performed it; see the answer
        NoProgram,  // nobody runs on this folder (or its socket is not private)
        NoAnswer,   // a program holds the name but did not answer in time
    };

    // The socket goes into runtimeFolder() and must be the current user's.
    explicit SingleInstance(const QString &documentsDirectory, QObject *parent = nullptr);
    // The socket goes into `folder`, and folder and socket must belong to
    // the user `owner`.
    SingleInstance(const QString &documentsDirectory, const QString &folder, uint owner, QObject *parent = nullptr);

    // The socket's file name: the same for every spelling of the same
    // documents folder; one folder, one name.
    static QString serverName(const QString &documentsDirectory);
    // $XDG_RUNTIME_DIR when it is set to an absolute path, else a folder of
    // the user's own in the temporary folder ("velanto-runtime-<uid>"),
    // created for the user alone when missing.
    static QString runtimeFolder();
    // Why `folder` cannot hold the socket of the user `owner`, or empty when
    // it can: it must be a directory (not a link) owned by `owner` that
    // nobody else may enter, and a socket already in it must be `owner`'s.
    static QString whyNotPrivate(const QString &folder, const QString &socket, uint owner);
    // The socket's full path.
    QString name() const { return m_name; }

    // Blocks for at most about twice `answerTimeout`: it runs before the
    // event loop, and the program cannot go on until it knows.
    Claim claim(std::chrono::milliseconds answerTimeout = kAnswerTimeout);
    bool isListening() const { return m_server.isListening(); }

    // Where the running program's commands go; without one they are answered
    // as a store problem (status 3).
    void setCommandHandler(CommandHandler handler) { m_commands = std::move(handler); }
    // Asks the running program, if any, to perform a command; blocks for at
    // most about `timeout` (before any event loop runs).
    Forward forward(const QStringList &arguments, CommandAnswer *answer,
                    std::chrono::milliseconds timeout = kCommandTimeout);

    // The wire form of both lines, without the line end; checked on reading:
    // anything malformed or out of bounds gives nothing.
    static QByteArray commandRequest(const QStringList &arguments);
    static std::optional<QStringList> argumentsOf(const QByteArray &request);
    static QByteArray commandAnswer(const CommandAnswer &answer);
    static std::optional<CommandAnswer> answerOf(const QByteArray &line);

signals:
    // A later start asked for the window.
    void showRequested();

private:
    enum class Ask { Shown, NoServer, NoAnswer };
    Ask askRunningToShow(std::chrono::milliseconds timeout);
    bool listen();
    void serve(QLocalSocket *socket);
    [[nodiscard]] QCoro::Task<void> answerCommand(QLocalSocket *socket, QStringList arguments);

    QString m_folder;
    uint m_owner;
    QString m_name;
    QLocalServer m_server;
    CommandHandler m_commands;
};

} // namespace velanto
