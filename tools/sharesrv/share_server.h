#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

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
};

// The share service stand-in: the upload endpoint and the shared-file storage
// of one folder. POST /orvanaprofile/upload with {"content": Base64,
// "filename": "QZ-" + 8 of [0-9A-Z]} stores the bytes under the filename and
// answers 200 {"statusCode": 200, "body": "{\"fileUrl\": …}"}; GET
// /orvanaprofile/files/ + the code gives them back, or 404.
class ShareServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    static inline const QByteArray kUploadPath = QByteArrayLiteral("/orvanaprofile/upload");
    static inline const QByteArray kFilesPath = QByteArrayLiteral("/orvanaprofile/files/");

    explicit ShareServer(QString storageDir, QObject *parent = nullptr);

    // Loopback addresses only. The port, or 0 on failure.
    quint16 listenOn(const QHostAddress &address, quint16 port);
    QUrl baseUrl() const { return m_base; }
    QUrl uploadUrl() const;
    QUrl filesUrl() const;

    void setUploadFault(Fault fault) { m_uploadFault = fault; }
    void setDownloadFault(Fault fault) { m_downloadFault = fault; }
    // "fault upload|download|all none|500|nobody|close|delay MS", "requests",
    // "help". Returns the answer to print.
    QString control(const QString &line);
    static QString controlHelp();

    QList<SeenRequest> requests() const { return m_requests; }
    QString storageDir() const { return m_storage; }
    static bool isShareCode(const QString &text);

signals:
    void requestHandled(const velanto::sharesrv::SeenRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Answer {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
    };
    Answer upload(const QHttpServerRequest &request);
    Answer download(const QByteArray &path);
    void deliver(QTcpSocket *socket, int index, const Fault &fault, Answer answer);

    QString m_storage;
    QUrl m_base;
    Fault m_uploadFault;
    Fault m_downloadFault;
    QList<SeenRequest> m_requests;
};

} // namespace velanto::sharesrv
