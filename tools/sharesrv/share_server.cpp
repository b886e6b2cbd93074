#include "share_server.h"

#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

namespace velanto::sharesrv {

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray message(const QString &text)
{
    return json(QJsonObject{{QStringLiteral("message"), text}});
}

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

} // namespace

ShareServer::ShareServer(QString storageDir, QObject *parent)
    : QAbstractHttpServer(parent), m_storage(std::move(storageDir))
{
    QDir().mkpath(m_storage);
}

quint16 ShareServer::listenOn(const QHostAddress &address, quint16 port)
{
    if (!address.isLoopback())
        return 0;
    const quint16 bound = listen(address, port);
    if (bound == 0)
        return 0;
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

bool ShareServer::isShareCode(const QString &text)
{
    static const QRegularExpression code(QStringLiteral("^QZ-[0-9A-Z]{8}$"));
    return code.match(text).hasMatch();
}

bool ShareServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QUrl url = request.url();
    SeenRequest seen{
        .method = request.method() == QHttpServerRequest::Method::Post  ? QByteArrayLiteral("POST")
                  : request.method() == QHttpServerRequest::Method::Get ? QByteArrayLiteral("GET")
                                                                        : QByteArrayLiteral("OTHER"),
        .path = url.path(QUrl::FullyEncoded).toLatin1(),
        .hasQuery = url.hasQuery(),
        .hasFragment = url.hasFragment(),
        .bodyKeys = QJsonDocument::fromJson(request.body()).object().keys(),
    };
    m_requests.append(seen);
    const int index = int(m_requests.size()) - 1;

    if (seen.path == kUploadPath) {
        if (seen.method != "POST")
            deliver(socket, index, {}, {405, "application/json", message(QStringLiteral("POST only"))});
        else
            deliver(socket, index, m_uploadFault, upload(request));
        return true;
    }
    if (seen.path.startsWith(kFilesPath)) {
        if (seen.method != "GET")
            deliver(socket, index, {}, {405, "application/json", message(QStringLiteral("GET only"))});
        else
            deliver(socket, index, m_downloadFault, download(seen.path));
        return true;
    }
    deliver(socket, index, {}, {404, "application/json", message(QStringLiteral("no such path"))});
    return true;
}

void ShareServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    deliver(socket, -1, {}, {404, "application/json", message(QStringLiteral("no such path"))});
}

ShareServer::Answer ShareServer::upload(const QHttpServerRequest &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body(), &error);
    const QJsonObject object = document.object();
    const QString filename = object.value(QStringLiteral("filename")).toString();
    const QJsonValue content = object.value(QStringLiteral("content"));
    if (!document.isObject() || !isShareCode(filename) || !content.isString())
        return {400, "application/json", message(QStringLiteral("expected {\"content\": Base64, \"filename\": QZ-XXXXXXXX}"))};
    const auto decoded = QByteArray::fromBase64Encoding(content.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {400, "application/json", message(QStringLiteral("content is not Base64"))};
    if (decoded.decoded.size() > kMaxFileBytes)
        return {413, "application/json", message(QStringLiteral("file larger than 16 MiB"))};

    QSaveFile file(m_storage + u'/' + filename);
    if (!file.open(QIODevice::WriteOnly) || file.write(decoded.decoded) != decoded.decoded.size() || !file.commit())
        return {500, "application/json", message(QStringLiteral("cannot store the file"))};
    const QString fileUrl = filesUrl().toString() + filename;
    const QByteArray body = json(QJsonObject{{QStringLiteral("fileUrl"), fileUrl}});
    return {200, "application/json",
            json(QJsonObject{{QStringLiteral("statusCode"), 200}, {QStringLiteral("body"), QString::fromUtf8(body)}})};
}

ShareServer::Answer ShareServer::download(const QByteArray &path)
{
    // One path segment after the files path, decoded; anything else is unknown.
    const QByteArray segment = path.mid(kFilesPath.size());
    const QString code = QString::fromUtf8(QByteArray::fromPercentEncoding(segment));
    if (segment.contains('/') || !isShareCode(code))
        return {404, "application/json", message(QStringLiteral("no such file"))};
    QFile file(m_storage + u'/' + code);
    if (!file.open(QIODevice::ReadOnly))
        return {404, "application/json", message(QStringLiteral("no such file"))};
    return {200, "application/octet-stream", file.readAll()};
}

void ShareServer::deliver(QTcpSocket *socket, int index, const Fault &fault, Answer answer)
{
    switch (fault.kind) {
    case Fault::Kind::None:
    case Fault::Kind::Delay:
        break;
    case Fault::Kind::Status500:
        answer = {500, "application/json", message(QStringLiteral("fault: status 500"))};
        break;
    case Fault::Kind::NoBody:
        if (answer.status == 200 && answer.contentType == "application/json")
            answer.body = json(QJsonObject{{QStringLiteral("statusCode"), 200}});
        break;
    case Fault::Kind::Close: {
        // After the server is done with this request: it still reads the socket.
        QPointer<QTcpSocket> target(socket);
        QTimer::singleShot(0, this, [this, target, index] {
            if (target)
                target->abort();
            if (index >= 0)
                emit requestHandled(m_requests.at(index));
        });
        return;
    }
    }

    QPointer<QTcpSocket> target(socket);
    auto send = [this, target, index, answer] {
        if (!target || target->state() != QAbstractSocket::ConnectedState)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
        head += "Content-Type: " + answer.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
        target->write(head + answer.body);
        if (index >= 0) {
            m_requests[index].status = answer.status;
            emit requestHandled(m_requests.at(index));
        }
    };
    if (fault.kind == Fault::Kind::Delay)
        QTimer::singleShot(fault.delayMs, this, send);
    else
        send();
}

QString ShareServer::control(const QString &line)
{
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    if (words.first() == u"help")
        return controlHelp();
    if (words.first() == u"requests") {
        QStringList lines;
        for (const SeenRequest &r : m_requests)
            lines << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(r.method), QString::fromLatin1(r.path))
                         .arg(r.status);
        return lines.join(u'\n');
    }
    if (words.first() == u"fault" && words.size() >= 3) {
        const QString target = words.at(1);
        const std::optional<Fault> fault = parseFault(words.mid(2));
        if (fault && (target == u"upload" || target == u"download" || target == u"all")) {
            if (target != u"download")
                m_uploadFault = *fault;
            if (target != u"upload")
                m_downloadFault = *fault;
            return QStringLiteral("ok: fault %1 %2").arg(target, words.mid(2).join(u' '));
        }
    }
    return QStringLiteral("unknown command: %1 (try help)").arg(line.simplified());
}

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
