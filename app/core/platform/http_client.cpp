#include "core/platform/http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <memory>
#include <utility>

#include "core/platform/deployment_settings.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"

namespace velanto {

namespace {

// The coroutine resumes inside the reply's own finished signal; both objects
// go once that signal has returned.
struct LaterDeleter {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// An import's URL ends in the share code, which is enough to fetch the project.
QString loggedUrl(const QUrl &url)
{
    return loggedText(withShortShareCodes(url.toString(QUrl::RemoveUserInfo)));
}

} // namespace

void HttpCancel::cancel() const
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    if (const std::function<void()> abort = std::exchange(m_state->abort, nullptr))
        abort();
}

QCoro::Task<HttpResponse> HttpClient::get(const QUrl &url, HttpCancel cancel) const
{
    return send(url, QByteArrayLiteral("GET"), {}, std::move(cancel));
}

QCoro::Task<HttpResponse> HttpClient::postJson(const QUrl &url, const QByteArray &json, HttpCancel cancel) const
{
    return send(url, QByteArrayLiteral("POST"), json, std::move(cancel));
}

QUrl HttpClient::withPathSegment(const QUrl &base, const QString &segment)
{
    // QUrl sends "%2E" as "." again, so a segment of dots would still be a
    // step up the path: it names no file and gives an invalid URL, which
    // send() refuses.
    if (segment.isEmpty() || segment == u"." || segment == u"..")
        return QUrl();
    QByteArray full = base.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toEncoded();
    if (!full.endsWith('/'))
        full += '/';
    return QUrl::fromEncoded(full + segment.toUtf8().toPercentEncoding(), QUrl::StrictMode);
}

QCoro::Task<HttpResponse> HttpClient::send(QUrl url, QByteArray method, QByteArray body, HttpCancel cancel) const
{
    if (cancel.isCancelled())
        throw TransferCancelled();
    if (!isAllowedServiceUrl(url)) {
        qCCritical(lcApp).noquote() << "Refused the share service URL" << loggedUrl(url)
                                    << "(only HTTPS, or plain HTTP on a loopback address)";
        co_return HttpResponse{};
    }

    // The manager belongs to this request, not to a screen: the transfer ends
    // by itself (answer, failure or time-out) whoever still waits for it.
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> manager(new QNetworkAccessManager);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager->setAutoDeleteReplies(false);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(m_timeout.count()));
    if (method == "POST")
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));

    std::unique_ptr<QNetworkReply, LaterDeleter> reply(method == "POST" ? manager->post(request, body) : manager->get(request));
    bool tooLarge = false;
    const qint64 limit = m_maxBody;
    QNetworkReply *watched = reply.get();
    QByteArray received;
    auto refuseOversize = [watched, &tooLarge] {
        if (!tooLarge) {
            tooLarge = true;
            watched->abort();
        }
    };
    // A declared length is known before the body. An answer without one is
    // taken as it arrives, so the moment it passes the limit is seen at once:
    // a cap on Qt's own buffer would only stall the transfer until its
    // time-out, and the user would be told the server did not answer.
    QObject::connect(watched, &QNetworkReply::downloadProgress, watched,
                     [refuseOversize, limit](qint64, qint64 total) {
                         if (total > limit)
                             refuseOversize();
                     });
    QObject::connect(watched, &QNetworkReply::readyRead, watched, [watched, refuseOversize, limit, &received] {
        received += watched->read(limit + 1 - received.size());
        if (received.size() > limit)
            refuseOversize();
    });

    // The transfer time-out measures silence only: a server that sends a
    // byte now and then would keep the user waiting for ever without this.
    bool pastDeadline = false;
    auto *deadline = new QTimer(manager.get());
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, watched, [watched, &pastDeadline] {
        pastDeadline = true;
        watched->abort();
    });
    deadline->start(m_deadline);

    // Queued: whoever cancels (a button's handler) is not re-entered by the
    // end of the request.
    const std::shared_ptr<HttpCancel::State> cancelState = cancel.m_state;
    cancelState->abort = [guarded = QPointer<QNetworkReply>(watched)] {
        if (guarded)
            QMetaObject::invokeMethod(guarded, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    co_await reply.get();
    cancelState->abort = nullptr;
    deadline->stop();

    // Asked for, even when the answer came before the request could be ended.
    if (cancelState->cancelled) {
        // The host only: a download's path is the share code.
        qCInfo(lcApp).noquote() << method << "to" << url.host() << "cancelled";
        throw TransferCancelled();
    }
    if (pastDeadline) {
        qCWarning(lcApp).noquote() << method << "to" << url.host() << "failed: no answer within"
                                   << m_deadline.count() << "ms";
        throw AppException(QStringLiteral("O servidor não respondeu a tempo"));
    }
    if (!tooLarge && reply->bytesAvailable() > 0) {
        received += reply->read(limit + 1 - received.size());
        tooLarge = received.size() > limit;
    }
    if (tooLarge) {
        qCWarning(lcApp).noquote() << method << "to" << url.host() << "refused: the answer passed" << limit << "bytes";
        throw AppException(QStringLiteral("O servidor enviou um arquivo grande demais"));
    }
    // Errors below 200 are the transport's and the proxy's (refused, closed
    // before the end, timed out); the ones above describe an HTTP status,
    // which is handed back as it is.
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if ((error != QNetworkReply::NoError && error < 200) || !status.isValid()) {
        qCWarning(lcApp).noquote() << method << loggedUrl(url) << "failed:"
                                   << loggedText(withShortShareCodes(reply->errorString()));
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            throw AppException(QStringLiteral("O servidor não respondeu a tempo"));
        // Qt's reason is English and may quote the server: the log has it, the user is told in words.
        throw AppException(QStringLiteral("Falha na comunicação com o servidor"),
                           loggedText(withShortShareCodes(reply->errorString())));
    }
    co_return HttpResponse{status.toInt(), received};
}

} // namespace velanto
