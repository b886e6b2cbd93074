/*
 * Answers HTTP requests on a loopback address, one request per connection, and keeps uploaded
 * files in a folder. accept() gives each socket its own Incoming, which receive() fills as bytes
 * arrive: first the head, checked by parseHead(), then the body. A complete request goes to
 * handle(), which records it and picks upload() or download(), and deliver() applies the fault set
 * for that route, writes the answer and closes. Incoming::done is set before each call that
 * answers, so a connection gets one answer at most. control() changes the faults and reads the
 * request history that record() and deliver() maintain.
 */
#include "share_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <optional>

namespace velanto::sharesrv {

namespace {

// A status missing from this list still gets a valid status line, with the neutral word Status.
QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The refusals in this file share this body shape, an object with a single message field.
QByteArray message(const QString &text)
{
    return json(QJsonObject{{QStringLiteral("message"), text}});
}

// Takes the words after the target, so "fault all delay 30000" arrives here as delay and 30000. An
// empty optional means the words were not understood, while "none" gives a default Fault that
// switches the fault off. Extra words, as in "500 now", and a negative delay are refused.
std::optional<Fault> parseFault(const QStringList &words)
{
    if (words.isEmpty())
        return std::nullopt;
    const QString kind = words.first();
    if (kind == u"none" && words.size() == 1)
        return Fault{};
    if (kind == u"500" && words.size() == 1)
        return Fault{Fault::Kind::Status500};
    if (kind == u"nobody" && words.size() == 1)
        return Fault{Fault::Kind::NoBody};
    if (kind == u"close" && words.size() == 1)
        return Fault{Fault::Kind::Close};
    if (kind == u"delay" && words.size() == 2) {
        bool ok = false;
        const int ms = words.at(1).toInt(&ok);
        if (ok && ms >= 0)
            return Fault{Fault::Kind::Delay, ms};
    }
    return std::nullopt;
}

// How much Qt reads ahead of us from one connection: the rest of what a
// client sends waits in its own socket.
constexpr qint64 kReadAhead = 64 * 1024;

// What a request's head says, or why it is refused (`status` non-zero).
struct Head {
    // 0 means the head was accepted and the fields below can be used.
    int status = 0;
    QString why;
    QByteArray method;
    QByteArray target;
    // Stays 0 without a Content-Length, so such a request is complete as soon as its head is.
    qint64 length = 0;
    bool expectsContinue = false;
};

// Expects the head without its closing blank line. Lines are split at the line feed and trimmed,
// which removes the carriage returns. The first problem found ends the parsing, and the caller
// must look at status before using the rest.
Head parseHead(const QByteArray &text, qint64 maxBody)
{
    Head head;
    const QList<QByteArray> lines = text.split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Returned with an empty method, by which receive() knows that there is no request to record.
    if (requestLine.size() != 3 || !requestLine.at(1).startsWith('/') || !requestLine.at(2).startsWith("HTTP/1."))
        return {400, QStringLiteral("not an HTTP/1.1 request line")};
    head.method = requestLine.at(0);
    head.target = requestLine.at(1);
    std::optional<qint64> length;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Position 0 would be a field without a name, and -1 a line without a colon; both are
        // refused.
        if (colon <= 0) {
            head.status = 400;
            head.why = QStringLiteral("malformed header field");
            return head;
        }
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            // Up to 18 digits fit in a qint64, so the conversion can't overflow. Checking for
            // digits also refuses signs, as in +5 or -1.
            bool ok = value.size() <= 18;
            for (const char c : value)
                ok = ok && c >= '0' && c <= '9';
            const qint64 declared = ok && !value.isEmpty() ? value.toLongLong() : -1;
            // A repeated field is accepted only if it agrees: 12 and 12 pass, 12 and 13 are
            // refused, since the end of the body would be in doubt.
            if (declared < 0 || (length && *length != declared)) {
                head.status = 400;
                head.why = QStringLiteral("unusable Content-Length");
                return head;
            }
            length = declared;
        } else if (name == "transfer-encoding") {
            // The end of a body is found by counting bytes only, so a transfer coding is refused
            // even when a Content-Length is present too.
            head.status = 411;
            head.why = QStringLiteral("send the body with a Content-Length");
            return head;
        } else if (name == "expect") {
            head.expectsContinue = value.toLower() == "100-continue";
        }
    }
    head.length = length.value_or(0);
    // Tested after the loop, so a malformed field anywhere in the head gives 400 before the size
    // can give 413.
    if (head.length > maxBody) {
        head.status = 413;
        head.why = QStringLiteral("request larger than %1 bytes").arg(maxBody);
    }
    return head;
}

} // namespace

// What one connection has sent so far.
struct ShareServer::Incoming {
    QByteArray head; // up to the blank line
    // Also tells the head timer in accept() that the head arrived in time.
    bool headDone = false;
    Head parsed;
    QByteArray body;
    bool done = false; // answered, or being answered: the rest is dropped
};

ShareServer::ShareServer(QString storageDir, QObject *parent)
    : QObject(parent), m_storage(std::move(storageDir))
{
    QDir().mkpath(m_storage);
    connect(&m_listener, &QTcpServer::newConnection, this, &ShareServer::accept);
}

ShareServer::~ShareServer() = default;

// Returns an empty string on success, otherwise the text to show. The test for a plain file comes
// first because mkpath() would fail on it too, with a less useful message.
QString ShareServer::prepareStorage(const QString &dir)
{
    if (QFileInfo(dir).exists() && !QFileInfo(dir).isDir())
        return QStringLiteral("%1 is not a folder").arg(dir);
    if (!QDir().mkpath(dir))
        return QStringLiteral("cannot create the folder %1").arg(dir);
    // A real write and flush shows that the folder takes data, which opening a file alone would
    // not. The temporary file is removed when probe goes out of scope.
    QTemporaryFile probe(dir + QStringLiteral("/.sharesrv-probe-XXXXXX"));
    if (!probe.open() || probe.write("probe") != 5 || !probe.flush())
        return QStringLiteral("cannot write in %1: %2").arg(dir, probe.errorString());
    return {};
}

// Returns the bound port, or 0 on failure. For a requested port of 0 the system picks one, so the
// base URL is built from serverPort() and not from the argument. uploadUrl() and filesUrl() depend
// on that base, so they are of use only after this call succeeds.
quint16 ShareServer::listenOn(const QHostAddress &address, quint16 port)
{
    if (!address.isLoopback())
        return 0;
    if (!m_listener.listen(address, port))
        return 0;
    const quint16 bound = m_listener.serverPort();
    m_base.setScheme(QStringLiteral("http"));
    m_base.setHost(address.toString());
    m_base.setPort(bound);
    m_base.setPath(QStringLiteral("/"));
    return bound;
}

QUrl ShareServer::uploadUrl() const
{
    return m_base.resolved(QUrl(QString::fromLatin1(kUploadPath)));
}

QUrl ShareServer::filesUrl() const
{
    return m_base.resolved(QUrl(QString::fromLatin1(kFilesPath)));
}

// upload() and download() append an accepted code directly to the storage folder, so this pattern
// is also what keeps slashes and dots out of file names. QZ-0A1B2C3D matches; lower-case letters
// or a ninth character do not.
bool ShareServer::isShareCode(const QString &text)
{
    // Anchored at the very end: "$" would also let a final line feed through.
    static const QRegularExpression code(QRegularExpression::anchoredPattern(QStringLiteral("QZ-[0-9A-Z]{8}")));
    return code.match(text).hasMatch();
}

void ShareServer::accept()
{
    while (QTcpSocket *socket = m_listener.nextPendingConnection()) {
        socket->setParent(this);
        // Without a limit, Qt would keep buffering whatever the client sends while receive() takes
        // only what it needs.
        socket->setReadBufferSize(kReadAhead);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Shared by the two lambdas below, so the state lives as long as either of them can still
        // run.
        auto in = std::make_shared<Incoming>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, in] { receive(socket, *in); });
        // The head is timed from the connection, however its bytes trickle in.
        QTimer::singleShot(m_headTimeout, socket, [this, socket, in] {
            // Only the head has a time limit: once it is complete, the body may take longer. The
            // done flag covers a head already refused as too large.
            if (in->headDone || in->done)
                return;
            // Set before answering, so bytes that arrive later are dropped. The empty SeenRequest
            // passed on means that nothing was recorded and nobody is told.
            in->done = true;
            deliver(socket, {}, {}, {408, "application/json", message(QStringLiteral("request head too slow"))});
        });
    }
}

// Runs at each readyRead and continues from what Incoming already holds, so a request may arrive
// in pieces of any size.
void ShareServer::receive(QTcpSocket *socket, Incoming &in)
{
    while (socket->bytesAvailable() > 0 && !in.done) {
        if (!in.headDone) {
            // The 4 extra bytes leave room for the blank line after a head of exactly
            // kMaxHeadBytes. Each read asks only for the space left, so the buffer can't grow past
            // that sum.
            in.head += socket->read(kMaxHeadBytes + 4 - in.head.size());
            // Searches the whole buffer each time, so a blank line split between two reads is
            // still found.
            const qsizetype end = in.head.indexOf("\r\n\r\n");
            if (end < 0) {
                if (in.head.size() >= kMaxHeadBytes + 4) {
                    in.done = true;
                    deliver(socket, {}, {}, {431, "application/json", message(QStringLiteral("head too large"))});
                }
                return;
            }
            // The read may have gone past the blank line. Those bytes start the body and must be
            // copied out before the head is cut.
            in.body = in.head.mid(end + 4);
            in.head.truncate(end);
            in.headDone = true;
            in.parsed = parseHead(in.head, kMaxRequestBytes);
            if (in.parsed.status != 0) {
                // Refused on its head alone: the body is never read.
                in.done = true;
                // A head refused after its request line still enters the history. Without a method
                // there is nothing to record.
                const SeenRequest seen = in.parsed.method.isEmpty()
                                             ? SeenRequest{}
                                             : record(in.parsed.method, in.parsed.target, {});
                deliver(socket, seen, {}, {in.parsed.status, "application/json", message(in.parsed.why)});
                return;
            }
            // A client that sent Expect may hold back its body until it sees this. It follows the
            // checks on the head, so an oversized upload is refused without being invited, and it
            // is skipped if the body is already here.
            if (in.parsed.expectsContinue && in.parsed.length > in.body.size())
                socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        // One byte more than declared, to tell a body that goes on.
        if (const qint64 wanted = in.parsed.length + 1 - in.body.size(); wanted > 0)
            in.body += socket->read(wanted);
        // With a declared length of 10 and 4 bytes held, up to 7 more are read; an eleventh byte
        // proves the body too long. A surplus byte that arrives after the tenth was handled is
        // only dropped.
        if (in.body.size() > in.parsed.length) {
            in.done = true;
            deliver(socket, record(in.parsed.method, in.parsed.target, {}), {},
                    {400, "application/json", message(QStringLiteral("body longer than its Content-Length"))});
            return;
        }
        // Also true at once for a length of 0, in the same pass that completed the head.
        if (in.body.size() == in.parsed.length) {
            in.done = true;
            handle(socket, Request{in.parsed.method, in.parsed.target, std::move(in.body)});
        }
    }
    // After the answer: whatever else comes is dropped, not kept.
    if (in.done && socket->bytesAvailable() > 0)
        socket->skip(socket->bytesAvailable());
}

// Adds the request to the history and returns a copy, whose serial lets deliver() find the entry
// again. Only the names of the top-level JSON fields are kept, not their values, and a body that
// is not a JSON object gives an empty list.
SeenRequest ShareServer::record(const QByteArray &method, const QByteArray &target, const QByteArray &body)
{
    // Splits off the query, so /orvanaprofile/upload?x=1 is still routed as an upload, with
    // hasQuery set.
    const QUrl url = QUrl::fromEncoded(target);
    SeenRequest seen{
        .method = method == "POST" || method == "GET" ? method : QByteArrayLiteral("OTHER"),
        .path = url.path(QUrl::FullyEncoded).toLatin1(),
        .hasQuery = url.hasQuery(),
        .hasFragment = url.hasFragment(),
        .bodyKeys = QJsonDocument::fromJson(body).object().keys(),
        .serial = ++m_lastSerial,
    };
    m_requests.append(seen);
    // Drops the oldest entry, which may still be waiting for its answer.
    if (m_requests.size() > kMaxRequestsKept)
        m_requests.removeFirst();
    return seen;
}

// Recording comes first, so requests refused with 404 or 405 are in the history too. Those
// refusals are sent with an empty fault: the configured faults act only on the right method for a
// known path.
void ShareServer::handle(QTcpSocket *socket, const Request &request)
{
    const SeenRequest seen = record(request.method, request.target, request.body);
    if (seen.path == kUploadPath) {
        if (seen.method != "POST")
            deliver(socket, seen, {}, {405, "application/json", message(QStringLiteral("POST only"))});
        else
            deliver(socket, seen, m_uploadFault, upload(request.body));
        return;
    }
    if (seen.path.startsWith(kFilesPath)) {
        if (seen.method != "GET")
            deliver(socket, seen, {}, {405, "application/json", message(QStringLiteral("GET only"))});
        else
            deliver(socket, seen, m_downloadFault, download(seen.path));
        return;
    }
    deliver(socket, seen, {}, {404, "application/json", message(QStringLiteral("no such path"))});
}

ShareServer::Answer ShareServer::upload(const QByteArray &requestBody)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(requestBody, &error);
    // Gives an empty object when the body is not a JSON object, so the lookups below find nothing
    // and the check after them refuses the request.
    const QJsonObject object = document.object();
    const QString filename = object.value(QStringLiteral("filename")).toString();
    const QJsonValue content = object.value(QStringLiteral("content"));
    if (!document.isObject() || !isShareCode(filename) || !content.isString())
        return {400, "application/json", message(QStringLiteral("expected {\"content\": Base64, \"filename\": QZ-XXXXXXXX}"))};
    // The abort option makes one stray character fail the whole content; the default would skip it
    // and store a different file.
    const auto decoded = QByteArray::fromBase64Encoding(content.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {400, "application/json", message(QStringLiteral("content is not Base64"))};
    // The limit applies to the decoded file, not to the Base64 text, where 3 bytes travel as 4
    // characters.
    if (decoded.decoded.size() > kMaxFileBytes)
        return {413, "application/json", message(QStringLiteral("file larger than 16 MiB"))};

    // Writes to a temporary file that replaces the target only at commit(). A failed upload thus
    // leaves an earlier file with the same code intact, and a successful one overwrites it.
    QSaveFile file(m_storage + u'/' + filename);
    if (!file.open(QIODevice::WriteOnly) || file.write(decoded.decoded) != decoded.decoded.size() || !file.commit())
        return {500, "application/json", message(QStringLiteral("cannot store the file"))};
    const QString fileUrl = filesUrl().toString() + filename;
    const QByteArray body = json(QJsonObject{{QStringLiteral("fileUrl"), fileUrl}});
    // The body field is a string that itself contains JSON, so a client has to parse twice to
    // reach fileUrl.
    return {200, "application/json",
            json(QJsonObject{{QStringLiteral("statusCode"), 200}, {QStringLiteral("body"), QString::fromUtf8(body)}})};
}

ShareServer::Answer ShareServer::download(const QByteArray &path)
{
    // One path segment after the files path, decoded; anything else is unknown.
    const QByteArray segment = path.mid(kFilesPath.size());
    const QString code = QString::fromUtf8(QByteArray::fromPercentEncoding(segment));
    // The slash test sees the encoded segment; an encoded slash, %2F, becomes a slash in code and
    // fails isShareCode() instead.
    if (segment.contains('/') || !isShareCode(code))
        return {404, "application/json", message(QStringLiteral("no such file"))};
    QFile file(m_storage + u'/' + code);
    // A file that can't be opened is reported like one that doesn't exist.
    if (!file.open(QIODevice::ReadOnly))
        return {404, "application/json", message(QStringLiteral("no such file"))};
    return {200, "application/octet-stream", file.readAll()};
}

// Takes the answer by value because a fault may rewrite it. By now the request has been carried
// out: with the 500 fault on uploads, a valid file is still stored although the client is told of
// a failure.
void ShareServer::deliver(QTcpSocket *socket, SeenRequest seen, const Fault &fault, Answer answer)
{
    // The kept history has the answer too, while it still holds the request.
    auto tell = [this](SeenRequest told) {
        if (told.serial == 0)
            return;
        // Looks the entry up by serial because, after a delay, it may have moved or been dropped.
        // The signal is emitted either way.
        for (SeenRequest &kept : m_requests) {
            if (kept.serial == told.serial)
                kept.status = told.status;
        }
        emit requestHandled(told);
    };
    switch (fault.kind) {
    case Fault::Kind::None:
    case Fault::Kind::Delay:
        break;
    case Fault::Kind::Status500:
        answer = {500, "application/json", message(QStringLiteral("fault: status 500"))};
        break;
    case Fault::Kind::NoBody:
        // Only a successful JSON answer is changed. Upload errors keep their message, and file
        // downloads pass through untouched.
        if (answer.status == 200 && answer.contentType == "application/json")
            answer.body = json(QJsonObject{{QStringLiteral("statusCode"), 200}});
        break;
    case Fault::Kind::Close: {
        // Outside the socket's own signal.
        QPointer<QTcpSocket> target(socket);
        // The pointer becomes null if the socket is deleted before the timer fires. The request is
        // reported even then, with no status set.
        QTimer::singleShot(0, this, [target, seen, tell] {
            if (target)
                target->abort();
            tell(seen);
        });
        return;
    }
    }

    QPointer<QTcpSocket> target(socket);
    // Holds copies, not references, since with a delay it runs after deliver() has returned.
    auto send = [target, seen, answer, tell]() mutable {
        // If the client has left in the meantime, nothing is sent, no signal is emitted and the
        // history entry keeps its status.
        if (!target || target->state() != QAbstractSocket::ConnectedState)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
        head += "Content-Type: " + answer.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        target->write(head + answer.body);
        // Once written: one request per connection.
        target->disconnectFromHost();
        // Taken from the final answer, so the history shows what the client received, faults
        // included.
        seen.status = answer.status;
        tell(seen);
    };
    // The delay is fixed per request: switching the fault off later does not hurry answers already
    // waiting. With this object as context, the timer does nothing once the server is gone.
    if (fault.kind == Fault::Kind::Delay)
        QTimer::singleShot(fault.delayMs, this, send);
    else
        send();
}

// Returns the text to print, which is empty for a blank line. Runs of spaces count as one, and a
// command that is not understood gets a reply instead of changing anything.
QString ShareServer::control(const QString &line)
{
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    if (words.first() == u"help")
        return controlHelp();
    if (words.first() == u"requests") {
        QStringList lines;
        // A request still waiting for its answer, or closed without one, is listed with the status
        // it was recorded with.
        for (const SeenRequest &r : m_requests)
            lines << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(r.method), QString::fromLatin1(r.path))
                         .arg(r.status);
        return lines.join(u'\n');
    }
    if (words.first() == u"fault" && words.size() >= 3) {
        const QString target = words.at(1);
        const std::optional<Fault> fault = parseFault(words.mid(2));
        // Both the fault and the target must be valid before anything is changed; otherwise
        // control falls through to the unknown-command reply.
        if (fault && (target == u"upload" || target == u"download" || target == u"all")) {
            // The two tests exclude the other route, so "all" passes both and sets both faults. A
            // fault stays in force until another command replaces it.
            if (target != u"download")
                m_uploadFault = *fault;
            if (target != u"upload")
                m_downloadFault = *fault;
            return QStringLiteral("ok: fault %1 %2").arg(target, words.mid(2).join(u' '));
        }
    }
    return QStringLiteral("unknown command: %1 (try help)").arg(line.simplified());
}

// Needs no server object, so the usage text can include it before one exists.
QString ShareServer::controlHelp()
{
    return QStringLiteral(
        "Control commands (standard input, or --fault \"…\" at start):\n"
        "  fault upload 500          uploads are answered with status 500\n"
        "  fault upload nobody       uploads are answered 200 without \"body\"\n"
        "  fault download close      downloads get their connection closed, no answer\n"
        "  fault all delay 30000     every answer comes 30 s late\n"
        "  fault all none            every fault off\n"
        "  requests                  the requests seen so far: METHOD PATH STATUS\n"
        "  help                      this text");
}

} // namespace velanto::sharesrv
