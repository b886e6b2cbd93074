#include "modules/startup/controllers/store_failure_controller.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QTimer>

#include "core/interactor/utils/box_utils.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"
#include "core/utils/task_failure.h"

namespace velanto {

StoreFailureController::StoreFailureController(const QString &reason, BoxStore *boxes, QObject *parent)
    : BaseController(PageState::initial(), parent), m_boxes(boxes), m_reason(reason)
{
}

QString StoreFailureController::reasonOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &e) {
        return e.message();
    } catch (...) {
        return failureText(std::current_exception());
    }
}

void StoreFailureController::keepAsideAndStartEmpty()
{
    if (state().isLoading() || m_box)
        return;
    startDetached(this, _keepAside(), lcApp(), QStringLiteral("keepAsideAndStartEmpty"));
}

void StoreFailureController::quit()
{
    emit quitRequested();
}

QCoro::Task<void> StoreFailureController::_keepAside()
{
    QPointer<StoreFailureController> self(this);
    std::exception_ptr failure;
    try {
        BoxStore *boxes = m_boxes;
        auto work = run<BoxUtils::KeptAside>(
            [boxes] { return BoxUtils::keepDamagedAsideAndLoad(*boxes, QDateTime::currentDateTime()); });
        BoxUtils::KeptAside kept = co_await std::move(work);
        if (!self)
            co_return;
        m_box = kept.box;
        m_keptAs = kept.keptAs;
        qCInfo(lcApp).noquote() << "Started with an empty application box; the damaged file is"
                                << QDir::toNativeSeparators(kept.keptAs);
        QTimer::singleShot(0, this, [this] { emit storeOpened(); });
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    qCCritical(lcApp).noquote() << "Cannot keep the damaged application box aside:" << failureText(failure);
    setReason(reasonOf(failure));
}

void StoreFailureController::setReason(const QString &reason)
{
    if (reason == m_reason)
        return;
    m_reason = reason;
    emit reasonChanged();
}

} // namespace velanto
