#pragma once

#include <QByteArray>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

#include "core/utils/app_exception.h"

namespace velanto {

// What came back from the share service. `status` is 0 when the request got
// no status at all (the URL was refused before anything was sent).
struct HttpResponse {
    int status = 0;
    QByteArray body;
};

// A transfer that its starter ended (the user's "Cancelar"): not a failure
// to report.
class TransferCancelled : public AppException {
public:
    TransferCancelled() : AppException(QStringLiteral("Transferência cancelada")) {}
};

// Ends a transfer from outside: the request in flight, or the next one made
// with it, fails at once with TransferCancelled. Copies share one switch.
class HttpCancel {
public:
    void cancel() const;
    bool isCancelled() const { return m_state->cancelled; }

private:
    friend class HttpClient;
    struct State {
        bool cancelled = false;
        std::function<void()> abort; // set while a request is in flight
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The one HTTP client of the sharing feature, with the safe forms that a
// service we do not control calls for: redirects are never followed, every
// request has a transfer time-out (the longest silence) and an overall
// deadline (however the bytes trickle in), an answer larger than `maxBodyBytes` is
// cut off and refused, and a URL that is neither HTTPS nor plain HTTP on a
// loopback address is refused (logged) without sending anything.
//
// Every HTTP status is handed back; a transfer that ends without a response
// (refused connection, closed connection, time-out, oversize answer) fails
// with an AppException saying so in the user's language; one ended through
// its HttpCancel fails with TransferCancelled.
class HttpClient {
public:
    static constexpr std::chrono::milliseconds kTransferTimeout{20000};
    static constexpr std::chrono::milliseconds kDeadline{30000};
    static constexpr qint64 kMaxBodyBytes = 16 * 1024 * 1024;

    explicit HttpClient(std::chrono::milliseconds transferTimeout = kTransferTimeout,
                        qint64 maxBodyBytes = kMaxBodyBytes, std::chrono::milliseconds deadline = kDeadline)
        : m_timeout(transferTimeout), m_maxBody(maxBodyBytes), m_deadline(deadline) {}

    [[nodiscard]] QCoro::Task<HttpResponse> get(const QUrl &url, HttpCancel cancel = {}) const;
    [[nodiscard]] QCoro::Task<HttpResponse> postJson(const QUrl &url, const QByteArray &json, HttpCancel cancel = {}) const;

    // `base` followed by `segment` as one percent-encoded path segment: no
    // character of `segment` can reach the path, query, fragment or host.
    static QUrl withPathSegment(const QUrl &base, const QString &segment);

private:
    [[nodiscard]] QCoro::Task<HttpResponse> send(QUrl url, QByteArray method, QByteArray body, HttpCancel cancel) const;

    std::chrono::milliseconds m_timeout;
    qint64 m_maxBody;
    std::chrono::milliseconds m_deadline;
};

} // namespace velanto
