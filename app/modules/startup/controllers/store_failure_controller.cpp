/*
 * Turns a failure to open the application box into a text and a fault for the page, and runs the
 * ways out of it. Keeping the file aside and trying again are coroutines that end either in
 * opened(), which stores the box and queues storeOpened, or in setFailure(), which puts the new
 * trouble on the page. A box that opened with all its content cut off goes through showSetAside()
 * instead and waits for goOn(). A set m_box means a box is open, and neither coroutine is started
 * after that.
 */
#include "modules/startup/controllers/store_failure_controller.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QTimer>

#include "core/box/box_error.h"
#include "core/interactor/utils/box_utils.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"
#include "core/utils/task_failure.h"

namespace velanto {

StoreFailureController::StoreFailureController(const QString &reason, BoxStore *boxes, QObject *parent, Fault fault)
    : BaseController(PageState::initial(), parent), m_boxes(boxes), m_reason(reason), m_fault(fault)
{
}

// The failure is copied into both calls, not moved: argument order is unspecified, so a move could
// leave the other call a null pointer.
StoreFailureController::StoreFailureController(std::exception_ptr failure, BoxStore *boxes, QObject *parent)
    : StoreFailureController(reasonOf(failure), boxes, parent, faultOf(failure))
{
}

StoreFailureController::StoreFailureController(BoxPtr opened, BoxStore *boxes, QObject *parent)
    : StoreFailureController(QString(), boxes, parent, Fault::SetAside)
{
    showSetAside(std::move(opened));
}

QString StoreFailureController::setAsideWhole(const BoxPtr &box)
{
    // A cut at offset 0 kept nothing of the file and gives the path; a cut at 512 left earlier
    // content in the box and gives empty text, as does a null box.
    if (!box || !box->cutAtOpen() || box->cutAtOpen()->offset != 0)
        return {};
    return QDir::toNativeSeparators(box->cutAtOpen()->keptAs);
}

StoreFailureController::Fault StoreFailureController::faultOf(std::exception_ptr failure)
{
    try {
        // The failure must hold an exception, since rethrowing a null pointer is undefined.
        std::rethrow_exception(failure);
    } catch (const BoxError &e) {
        switch (e.fault()) {
        case BoxFault::Damaged:
            return Fault::Damaged;
        case BoxFault::HeldElsewhere:
            return Fault::HeldElsewhere;
        case BoxFault::NoPermission:
            return Fault::NoPermission;
        case BoxFault::Unavailable:
            return Fault::Unavailable;
        }
    } catch (...) {
    }
    return Fault::Unavailable;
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
    // A sound file held elsewhere or out of reach stays where it is.
    if (state().isLoading() || m_box || !canKeepAside())
        return;
    startDetached(this, _keepAside(), lcApp(), QStringLiteral("keepAsideAndStartEmpty"));
}

void StoreFailureController::tryAgain()
{
    // The fault stays Damaged after a successful opened(), so m_box, not the fault, is what stops
    // another run before the page is replaced.
    if (state().isLoading() || m_box)
        return;
    startDetached(this, _tryAgain(), lcApp(), QStringLiteral("tryAgain"));
}

void StoreFailureController::quit()
{
    emit quitRequested();
}

void StoreFailureController::goOn()
{
    if (m_fault != Fault::SetAside || !m_box)
        return;
    QTimer::singleShot(0, this, [this] { emit storeOpened(); });
}

QCoro::Task<void> StoreFailureController::_keepAside()
{
    // The controller may be destroyed while the work is awaited, so members are touched after that
    // only if self is still set.
    QPointer<StoreFailureController> self(this);
    std::exception_ptr failure;
    try {
        // The work captures the store pointer instead of this, so the lambda does not depend on
        // the controller's lifetime.
        BoxStore *boxes = m_boxes;
        auto work = run<BoxUtils::KeptAside>(
            [boxes] { return BoxUtils::keepDamagedAsideAndLoad(*boxes, QDateTime::currentDateTime()); });
        BoxUtils::KeptAside kept = co_await std::move(work);
        if (!self)
            co_return;
        m_keptAs = kept.keptAs;
        qCInfo(lcApp).noquote() << "Started with an empty application box; the damaged file is"
                                << QDir::toNativeSeparators(kept.keptAs);
        opened(kept.box);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    qCCritical(lcApp).noquote() << "Cannot keep the damaged application box aside:" << loggedFailure(failure);
    // The file is still damaged, whatever kept it in place this time.
    setFailure(failure, Fault::Damaged);
}

QCoro::Task<void> StoreFailureController::_tryAgain()
{
    QPointer<StoreFailureController> self(this);
    std::exception_ptr failure;
    try {
        BoxStore *boxes = m_boxes;
        auto work = run<BoxPtr>([boxes] { return BoxUtils::loadBox(*boxes); });
        BoxPtr box = co_await std::move(work);
        if (!self)
            co_return;
        qCInfo(lcApp).noquote() << "The application box opened on a new try";
        // A retry can also open by cutting everything away. storeOpened is then held back until
        // the user has seen the path and calls goOn().
        if (!setAsideWhole(box).isEmpty()) {
            showSetAside(std::move(box));
            co_return;
        }
        opened(std::move(box));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    qCCritical(lcApp).noquote() << "Cannot open the application box:" << loggedFailure(failure);
    // The fault is judged anew here: a file first held elsewhere and now found damaged makes
    // canKeepAside() true.
    setFailure(failure);
}

void StoreFailureController::opened(BoxPtr box)
{
    // Stored before the signal is queued, so openedBox() is ready for its receivers and further
    // clicks are refused meanwhile.
    m_box = std::move(box);
    QTimer::singleShot(0, this, [this] { emit storeOpened(); });
}

void StoreFailureController::showSetAside(BoxPtr box)
{
    m_box = std::move(box);
    // Reads m_box because the parameter has just been moved from.
    m_keptAs = setAsideWhole(m_box);
    m_fault = Fault::SetAside;
    // The page names the file: it is all the user has of the lost projects.
    m_reason = m_keptAs;
    qCWarning(lcApp).noquote() << "The application box was damaged from its start and opens empty; its content is kept in"
                               << m_keptAs;
    emit reasonChanged();
}

void StoreFailureController::setFailure(std::exception_ptr failure, std::optional<Fault> knownFault)
{
    const QString reason = reasonOf(failure);
    const Fault fault = knownFault.value_or(faultOf(failure));
    // The same text with another fault still has to be signalled, because reasonChanged also
    // notifies fault and canKeepAside.
    if (reason == m_reason && fault == m_fault)
        return;
    m_reason = reason;
    m_fault = fault;
    emit reasonChanged();
}

} // namespace velanto
