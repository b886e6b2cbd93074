/*
 * Lets one program per documents folder own a local socket, and lets later starts talk to it. A
 * start checks that folder and socket are private, connects and sends one line: a request for the
 * window, or a command as JSON. The running program picks the line up in serve(), answers with one
 * line and closes the connection. The asking side blocks on a socket of its own and needs no event
 * loop, whereas the serving side runs on signals and does.
 */
#include "core/platform/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/utils/app_exception.h"
#include "core/utils/log.h"
#include "core/utils/task_failure.h"

namespace velanto {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShownAnswer = QByteArrayLiteral("shown\n");
const QByteArray kCommandWord = QByteArrayLiteral("command ");
const QByteArray kAnswerWord = QByteArrayLiteral("answer ");
constexpr qsizetype kMaxArgumentLength = 1024;

} // namespace

SingleInstance::SingleInstance(const QString &documentsDirectory, QObject *parent)
    : SingleInstance(documentsDirectory, runtimeFolder(), uint(::geteuid()), parent)
{
}

// m_name is built from m_folder, so m_folder must stay declared before it in the class. Nothing
// listens yet after construction; claim() opens the socket.
SingleInstance::SingleInstance(const QString &documentsDirectory, const QString &folder, uint owner,
                               QObject *parent)
    : QObject(parent), m_folder(QDir::cleanPath(folder)), m_owner(owner),
      m_name(m_folder + u'/' + serverName(documentsDirectory))
{
    // Only the same user's programs may ask.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

QString SingleInstance::serverName(const QString &documentsDirectory)
{
    // The canonical path resolves links and dots, so different spellings hash alike. A folder that
    // does not exist has no canonical path and would give an empty string, hence the cleaned
    // absolute path.
    const QFileInfo folder(documentsDirectory);
    QString path = folder.exists() ? folder.canonicalFilePath() : QDir::cleanPath(folder.absoluteFilePath());
#ifdef Q_OS_WIN
    // Windows paths that differ only in case usually mean the same folder, so they must give the
    // same name.
    path = path.toLower();
#endif
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
    // 32 hex digits keep 128 bits of the hash and the name at 40 characters; the path of a Unix
    // socket has a short length limit.
    return QStringLiteral("velanto-") + QString::fromLatin1(digest.left(32));
}

QString SingleInstance::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset variable reads as an empty string, which is not absolute, so it takes the fallback
    // too.
    if (QDir::isAbsolutePath(runtime))
        return QDir::cleanPath(runtime);
    const QString own = QDir::tempPath() + QStringLiteral("/velanto-runtime-") + QString::number(::geteuid());
    // Made for the user alone; one that is already there is checked before use.
    if (::mkdir(QFile::encodeName(own).constData(), 0700) != 0) {
        // Copied at once, since the logging calls below may change errno.
        const int error = errno;
        if (error != EEXIST)
            qCWarning(lcApp).noquote() << "Cannot create the runtime folder" << own << "--"
                                       << QString::fromLocal8Bit(std::strerror(error));
    }
    return own;
}

QString SingleInstance::whyNotPrivate(const QString &folder, const QString &socket, uint owner)
{
    struct stat info {};
    // lstat: a link would lead wherever its maker chose.
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0) {
        const int error = errno;
        return QStringLiteral("%1 cannot be read: %2").arg(folder, QString::fromLocal8Bit(std::strerror(error)));
    }
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(folder);
    if (info.st_uid != owner)
        return QStringLiteral("%1 belongs to user %2, not %3").arg(folder).arg(info.st_uid).arg(owner);
    // Mode 0755 leaves 055 under this mask and is refused, printed in octal as 0755; mode 0700
    // leaves 0 and passes.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("%1 is open to other users (mode %2)").arg(folder).arg(info.st_mode & 07777, 4, 8,
                                                                                   QChar(u'0'));
    if (::lstat(QFile::encodeName(socket).constData(), &info) != 0) {
        const int error = errno;
        // A missing socket is the normal state before the first start; any other error means its
        // owner cannot be known.
        return error == ENOENT ? QString()
                               : QStringLiteral("%1 cannot be read: %2")
                                     .arg(socket, QString::fromLocal8Bit(std::strerror(error)));
    }
    if (info.st_uid != owner)
        return QStringLiteral("%1 belongs to user %2, not %3").arg(socket).arg(info.st_uid).arg(owner);
    return {};
}

// First does not promise an open socket: it is also the result when the folder is not private or
// listening fails, and isListening() tells the difference. The running program is asked before
// listen() is tried, because listen() may delete the socket file.
SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds answerTimeout)
{
    if (const QString why = whyNotPrivate(m_folder, m_name, m_owner); !why.isEmpty()) {
        qCWarning(lcApp).noquote() << "Not looking for another start, and later starts cannot reach this one:"
                                   << why;
        return Claim::First;
    }
    switch (askRunningToShow(answerTimeout)) {
    case Ask::Shown:
        qCInfo(lcApp).noquote() << "Handed over to the program already running on this documents folder";
        return Claim::HandedOver;
    case Ask::NoAnswer:
        // Its name stays its own: the box lock keeps the two apart.
        qCWarning(lcApp).noquote() << "Another start on this documents folder did not answer";
        return Claim::Unanswered;
    // The one case that goes on to listen(). A holder that is merely slow must not have its name
    // taken away.
    case Ask::NoServer:
        break;
    }
    if (!listen())
        qCWarning(lcApp).noquote() << "Later starts cannot reach this one:" << m_server.errorString();
    return Claim::First;
}

// The timeout applies twice, once to connecting and once to writing and reading together: 3000 ms
// can block for about 6000 ms.
SingleInstance::Ask SingleInstance::askRunningToShow(std::chrono::milliseconds timeout)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(int(timeout.count()))) {
        switch (socket.error()) {
        // Either there is no socket file, or one is left that nobody listens on. Other errors
        // count as a program that holds the name.
        case QLocalSocket::ServerNotFoundError:
        case QLocalSocket::ConnectionRefusedError:
            return Ask::NoServer;
        default:
            return Ask::NoAnswer;
        }
    }
    socket.write(kShowRequest);
    socket.flush();
    const QDeadlineTimer deadline(timeout);
    // flush() may already have sent everything, and waitForBytesWritten() returns false when
    // nothing is pending, so the byte count is tested first.
    if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(int(deadline.remainingTime())))
        return Ask::NoAnswer;
    // The answer can arrive in pieces; each wait gets only the time still left.
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return Ask::NoAnswer;
    }
    return socket.readLine() == kShownAnswer ? Ask::Shown : Ask::NoAnswer;
}

bool SingleInstance::listen()
{
    if (m_server.listen(m_name))
        return true;
    // Only a name in use can be cured by removing the file; for other errors it is left alone.
    if (m_server.serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // Nobody answered on the name: the program that made it ended without
    // closing it (a crash leaves the socket file behind).
    QLocalServer::removeServer(m_name);
    return m_server.listen(m_name);
}

// Handles one connection until it closes. The property "velantoAnswering" marks a socket whose
// command has been taken: the timer then spares it, and whatever it sends afterwards is discarded.
void SingleInstance::serve(QLocalSocket *socket)
{
    // Each way out below only closes the socket; this frees it.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A peer that connects and never finishes its request is dropped.
    QTimer::singleShot(kAnswerTimeout, socket, [socket] {
        if (!socket->property("velantoAnswering").toBool())
            socket->abort();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->property("velantoAnswering").toBool()) {
            // Read and dropped, so that the buffer cannot grow while the command runs.
            socket->readAll();
            return;
        }
        while (socket->canReadLine()) {
            // The extra byte is for the line end: once it is chopped off, at most 16384 bytes
            // remain, the most argumentsOf() accepts. A line that is neither request is skipped.
            const QByteArray line = socket->readLine(kMaxRequestBytes + 1);
            if (line == kShowRequest) {
                qCInfo(lcApp).noquote() << "Another start asked for the window";
                emit showRequested();
                socket->write(kShownAnswer);
                // Closing waits until pending data is written, so the answer still goes out.
                socket->disconnectFromServer();
                return;
            }
            if (line.startsWith(kCommandWord)) {
                // Set before the command starts, because it may run longer than kAnswerTimeout,
                // after which the timer would abort the socket.
                socket->setProperty("velantoAnswering", true);
                const auto arguments = argumentsOf(line.chopped(1));
                if (!arguments) {
                    socket->write(commandAnswer({2, {}, QStringLiteral("velanto: the command could not be read\n")}));
                    socket->disconnectFromServer();
                    return;
                }
                startDetached(this, answerCommand(socket, *arguments), lcApp(), QStringLiteral("Command line"));
                return;
            }
        }
        // A peer that never ends its line cannot make this one hold its text.
        if (socket->bytesAvailable() > kMaxRequestBytes)
            socket->abort();
    });
}

// Takes the arguments by value, since the coroutine can outlive the caller's copy.
QCoro::Task<void> SingleInstance::answerCommand(QLocalSocket *socket, QStringList arguments)
{
    // The peer may disconnect and be deleted while the command runs; the pointer then turns null.
    // The command is still finished, only its answer is dropped.
    QPointer<QLocalSocket> peer(socket);
    qCInfo(lcApp).noquote() << "Another start handed over a command:" << loggedText(arguments.join(u' '));
    // This answer stands when no handler is set.
    CommandAnswer answer{3, {}, QStringLiteral("velanto: the running program cannot take commands now\n")};
    if (m_commands) {
        try {
            answer = co_await m_commands(arguments);
        } catch (...) {
            // A failure becomes an answer as well, so the waiting start learns of it instead of
            // running into its timeout.
            answer = {3, {}, QStringLiteral("velanto: the running program failed: %1\n")
                                 .arg(failureText(std::current_exception()))};
        }
    }
    if (!peer)
        co_return;
    peer->write(commandAnswer(answer));
    peer->disconnectFromServer();
}

QByteArray SingleInstance::commandRequest(const QStringList &arguments)
{
    // Compact JSON has no line breaks and escapes those inside arguments, so the line end added by
    // the sender is the only one. Example: command ["a","b c"]
    return kCommandWord + QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> SingleInstance::argumentsOf(const QByteArray &request)
{
    // The size of the whole request usually binds first: 16 arguments of 1024 characters already
    // exceed 16384 bytes with the command word.
    if (!request.startsWith(kCommandWord) || request.size() > kMaxRequestBytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(request.mid(kCommandWord.size()));
    if (!document.isArray() || document.array().size() > kMaxArguments)
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString() || value.toString().size() > kMaxArgumentLength)
            return std::nullopt;
        arguments << value.toString();
    }
    return arguments;
}

QByteArray SingleInstance::commandAnswer(const CommandAnswer &answer)
{
    // Each text is cut to 1048576 / 8 = 131072 UTF-16 units, which leaves room for characters and
    // escapes that take several bytes.
    const QJsonObject object{{QStringLiteral("status"), answer.status},
                             {QStringLiteral("out"), answer.out.left(kMaxAnswerBytes / 8)},
                             {QStringLiteral("err"), answer.err.left(kMaxAnswerBytes / 8)}};
    return kAnswerWord + QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<SingleInstance::CommandAnswer> SingleInstance::answerOf(const QByteArray &line)
{
    if (!line.startsWith(kAnswerWord) || line.size() > kMaxAnswerBytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(line.mid(kAnswerWord.size()));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue status = object.value(QStringLiteral("status"));
    // toInt(-1) gives -1 for a number that is not whole, so 1.5 is refused like -1 or 4.
    if (!status.isDouble() || status.toInt(-1) < 0 || status.toInt(-1) > 3
        || !object.value(QStringLiteral("out")).isString() || !object.value(QStringLiteral("err")).isString())
        return std::nullopt;
    return CommandAnswer{status.toInt(), object.value(QStringLiteral("out")).toString(),
                         object.value(QStringLiteral("err")).toString()};
}

// Writes `answer` only when it returns Answered. NoAnswer does not mean that the command was not
// performed: giving up here does not stop it in the running program.
SingleInstance::Forward SingleInstance::forward(const QStringList &arguments, CommandAnswer *answer,
                                                std::chrono::milliseconds timeout)
{
    if (const QString why = whyNotPrivate(m_folder, m_name, m_owner); !why.isEmpty()) {
        qCWarning(lcApp).noquote() << "Not looking for a running program:" << why;
        return Forward::NoProgram;
    }
    QLocalSocket socket;
    socket.connectToServer(m_name);
    // Connecting has its own, shorter limit; `timeout` starts counting only afterwards.
    if (!socket.waitForConnected(int(kAnswerTimeout.count()))) {
        switch (socket.error()) {
        case QLocalSocket::ServerNotFoundError:
        case QLocalSocket::ConnectionRefusedError:
            return Forward::NoProgram;
        default:
            return Forward::NoAnswer;
        }
    }
    socket.write(commandRequest(arguments) + '\n');
    socket.flush();
    const QDeadlineTimer deadline(timeout);
    if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(int(deadline.remainingTime())))
        return Forward::NoAnswer;
    while (!socket.canReadLine()) {
        // An answer that grows past the limit without a line end is given up.
        if (socket.bytesAvailable() > kMaxAnswerBytes || deadline.hasExpired()
            || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return Forward::NoAnswer;
    }
    const auto read = answerOf(socket.readLine(kMaxAnswerBytes + 1).chopped(1));
    if (!read)
        return Forward::NoAnswer;
    *answer = *read;
    return Forward::Answered;
}

} // namespace velanto
