#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <chrono>

class QTcpSocket;

namespace velanto::sharesrv {

// What went wrong on purpose, per kind of request.
struct Fault {
    enum class Kind { None, Status500, NoBody, Delay, Close };
    Kind kind = Kind::None;
    int delayMs = 0;
};

// One request as it arrived, for whoever checks what reached the server.
struct SeenRequest {
    QByteArray method;
    QByteArray path; // as sent, percent-encoding kept
    bool hasQuery = false;
    bool hasFragment = false;
    QStringList bodyKeys; // the members of a JSON object body
    int status = 0;       // 0: no answer (closed, or still delayed)
    quint64 serial = 0;   // counts every request since the start
};

// The share service stand-in: the upload endpoint and the shared-file storage
// of one folder. POST /orvanaprofile/upload with {"content": Base64,
// "filename": "QZ-" + 8 of [0-9A-Z]} stores the bytes under the filename and
// answers 200 {"statusCode": 200, "body": "{\"fileUrl\": …}"}; GET
// /orvanaprofile/files/ + the code gives them back, or 404.
//
// It speaks just enough HTTP/1.1 for that, one request per connection, and
// sizes every request from its head before taking the body: a declared
// length over the limit is answered 413 without reading on, a body without a
// declared length (chunked) is refused, and so are bytes beyond the declared
// length.
class ShareServer : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    // The largest file in Base64, with room for the JSON around it.
    static constexpr qint64 kMaxRequestBytes = (kMaxFileBytes + 2) / 3 * 4 + 4096;
    // The request line and the header fields.
    static constexpr qint64 kMaxHeadBytes = 16 * 1024;
    // How long a connection may take to send its request's head: a client
    // that sends a little now and then would otherwise hold its connection,
    // and with enough of them the server, for ever.
    static constexpr std::chrono::milliseconds kHeadTimeout{10000};
    // The history kept for `requests`: the latest ones.
    static constexpr qsizetype kMaxRequestsKept = 1000;
    static inline const QByteArray kUploadPath = QByteArrayLiteral("/orvanaprofile/upload");
    static inline const QByteArray kFilesPath = QByteArrayLiteral("/orvanaprofile/files/");

    explicit ShareServer(QString storageDir, QObject *parent = nullptr);
    ~ShareServer() override;

    // Creates `dir` when missing and checks that a file can be written in
    // it. Empty when it can be used, else why not.
    static QString prepareStorage(const QString &dir);

    // Loopback addresses only. The port, or 0 on failure.
    quint16 listenOn(const QHostAddress &address, quint16 port);
    QUrl baseUrl() const { return m_base; }
    QUrl uploadUrl() const;
    QUrl filesUrl() const;

    // For tests, which cannot wait the full time.
    void setHeadTimeout(std::chrono::milliseconds timeout) { m_headTimeout = timeout; }
    void setUploadFault(Fault fault) { m_uploadFault = fault; }
    void setDownloadFault(Fault fault) { m_downloadFault = fault; }
    // "fault upload|download|all none|500|nobody|close|delay MS", "requests",
    // "help". Returns the answer to print.
    QString control(const QString &line);
    static QString controlHelp();

    // The latest requests, oldest first; at most kMaxRequestsKept.
    QList<SeenRequest> requests() const { return m_requests; }
    QString storageDir() const { return m_storage; }
    static bool isShareCode(const QString &text);

signals:
    void requestHandled(const velanto::sharesrv::SeenRequest &request);

private:
    struct Answer {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
    };
    struct Request {
        QByteArray method;
        QByteArray target;
        QByteArray body;
    };
    struct Incoming;

    void accept();
    void receive(QTcpSocket *socket, Incoming &in);
    void handle(QTcpSocket *socket, const Request &request);
    SeenRequest record(const QByteArray &method, const QByteArray &target, const QByteArray &body);
    Answer upload(const QByteArray &requestBody);
    Answer download(const QByteArray &path);
    // `seen.serial` 0: a request too malformed to be kept.
    void deliver(QTcpSocket *socket, SeenRequest seen, const Fault &fault, Answer answer);

    QTcpServer m_listener;
    QString m_storage;
    QUrl m_base;
    Fault m_uploadFault;
    Fault m_downloadFault;
    QList<SeenRequest> m_requests;
    quint64 m_lastSerial = 0;
    std::chrono::milliseconds m_headTimeout = kHeadTimeout;
};

} // namespace velanto::sharesrv
