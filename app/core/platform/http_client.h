#pragma once

#include <QByteArray>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>

namespace velanto {

// What came back from the share service. `status` is 0 when the request got
// no status at all (the URL was refused before anything was sent).
struct HttpResponse {
    int status = 0;
    QByteArray body;
};

// The one HTTP client of the sharing feature, with the safe forms that a
// service we do not control calls for: redirects are never followed, every
// request has a transfer time-out, an answer larger than `maxBodyBytes` is
// cut off and refused, and a URL that is neither HTTPS nor plain HTTP on a
// loopback address is refused (logged) without sending anything.
//
// Every HTTP status is handed back; a transfer that ends without a response
// (refused connection, closed connection, time-out, oversize answer) fails
// with an AppException saying so in the user's language.
class HttpClient {
public:
    static constexpr std::chrono::milliseconds kTransferTimeout{20000};
    static constexpr qint64 kMaxBodyBytes = 16 * 1024 * 1024;

    explicit HttpClient(std::chrono::milliseconds transferTimeout = kTransferTimeout,
                        qint64 maxBodyBytes = kMaxBodyBytes)
        : m_timeout(transferTimeout), m_maxBody(maxBodyBytes) {}

    QCoro::Task<HttpResponse> get(const QUrl &url) const;
    QCoro::Task<HttpResponse> postJson(const QUrl &url, const QByteArray &json) const;

    // `base` followed by `segment` as one percent-encoded path segment: no
    // character of `segment` can reach the path, query, fragment or host.
    static QUrl withPathSegment(const QUrl &base, const QString &segment);

private:
    QCoro::Task<HttpResponse> send(QUrl url, QByteArray method, QByteArray body) const;

    std::chrono::milliseconds m_timeout;
    qint64 m_maxBody;
};

} // namespace velanto
