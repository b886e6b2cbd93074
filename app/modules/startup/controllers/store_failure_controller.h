#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/box/box.h"
#include "core/interactor/controllers/base_controller.h"

namespace velanto {

class BoxStore;

// Behind the page shown instead of the shell when the application box cannot
// be opened: the reason, and the ways on. Only a damaged file is moved aside
// (starting over with an empty box); a file held by another program or one
// this user may not open is sound, so the page offers to try again instead.
// Either way the start-up then goes on as usual.
// A box that opened only by cutting everything off its damaged file is shown
// here too (SetAside): it opens empty, and without the page the user would
// find every project gone without a word of where the bytes went.
class StoreFailureController : public velanto::BaseController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the start-up when the application's data cannot be opened")
    // The failure's message, without "Exception: ".
    Q_PROPERTY(QString reason READ reason NOTIFY reasonChanged)
    Q_PROPERTY(Fault fault READ fault NOTIFY reasonChanged)
    Q_PROPERTY(bool canKeepAside READ canKeepAside NOTIFY reasonChanged)
    // The file the damaged bytes were kept in (SetAside), as the system writes paths.
    Q_PROPERTY(QString keptAs READ keptAs NOTIFY reasonChanged)
public:
    enum class Fault { Damaged, HeldElsewhere, NoPermission, Unavailable, SetAside };
    Q_ENUM(Fault)

    // `boxes`: the store whose application box could not be opened.
    StoreFailureController(const QString &reason, BoxStore *boxes, QObject *parent = nullptr,
                            Fault fault = Fault::Damaged);
    StoreFailureController(std::exception_ptr failure, BoxStore *boxes, QObject *parent = nullptr);
    // `opened`: an application box that opened empty because its file was
    // damaged from the first frame on (setAsideWhole); goOn starts with it.
    StoreFailureController(BoxPtr opened, BoxStore *boxes, QObject *parent = nullptr);

    QString reason() const { return m_reason; }
    Fault fault() const { return m_fault; }
    bool canKeepAside() const { return m_fault == Fault::Damaged; }
    // The box opened by keepAsideAndStartEmpty, once storeOpened was emitted.
    BoxPtr openedBox() const { return m_box; }
    // Where the damaged file, or the damaged bytes (SetAside), were put;
    // empty when there was nothing to move.
    QString keptAs() const { return m_keptAs; }

    // A failure stays on the page as the new reason.
    Q_INVOKABLE void keepAsideAndStartEmpty();
    // Opens the application box again, as it is.
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void quit();
    // SetAside: goes on with the empty box.
    Q_INVOKABLE void goOn();

    // Where the open of `box` kept its file's content when it cut all of it
    // away, the box opening empty; empty text when it kept something or cut
    // nothing.
    static QString setAsideWhole(const BoxPtr &box);

    // The text a failure shows on the page.
    static QString reasonOf(std::exception_ptr failure);
    // What kind of trouble the failure is; anything that is not a box's own
    // verdict counts as a file that could not be reached.
    static Fault faultOf(std::exception_ptr failure);

signals:
    void reasonChanged();
    // Emitted from the event loop, never inside the page's own click: whoever
    // goes on replaces the page.
    void storeOpened();
    void quitRequested();

private:
    [[nodiscard]] QCoro::Task<void> _keepAside();
    [[nodiscard]] QCoro::Task<void> _tryAgain();
    void opened(BoxPtr box);
    void showSetAside(BoxPtr box);
    void setFailure(std::exception_ptr failure, std::optional<Fault> knownFault = std::nullopt);

    BoxStore *m_boxes;
    QString m_reason;
    Fault m_fault;
    BoxPtr m_box;
    QString m_keptAs;
};

} // namespace velanto
