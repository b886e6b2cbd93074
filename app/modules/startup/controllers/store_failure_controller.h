#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include "core/box/box.h"
#include "core/interactor/controllers/base_controller.h"

namespace velanto {

class BoxStore;

// Behind the page shown instead of the shell when the application box cannot
// be opened: the reason, and the two ways on. Keeping the damaged file aside
// starts over with an empty box; the start-up then goes on as usual.
class StoreFailureController : public velanto::BaseController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the start-up when the application's data cannot be opened")
    // The failure's message, without "Exception: ".
    Q_PROPERTY(QString reason READ reason NOTIFY reasonChanged)
public:
    // `boxes`: the store whose application box could not be opened.
    StoreFailureController(const QString &reason, BoxStore *boxes, QObject *parent = nullptr);

    QString reason() const { return m_reason; }
    // The box opened by keepAsideAndStartEmpty, once storeOpened was emitted.
    BoxPtr openedBox() const { return m_box; }
    // Where the damaged file was put; empty when there was no file to move.
    QString keptAs() const { return m_keptAs; }

    // A failure stays on the page as the new reason.
    Q_INVOKABLE void keepAsideAndStartEmpty();
    Q_INVOKABLE void quit();

    // The text a failure shows on the page.
    static QString reasonOf(std::exception_ptr failure);

signals:
    void reasonChanged();
    // Emitted from the event loop, never inside the page's own click: whoever
    // goes on replaces the page.
    void storeOpened();
    void quitRequested();

private:
    QCoro::Task<void> _keepAside();
    void setReason(const QString &reason);

    BoxStore *m_boxes;
    QString m_reason;
    BoxPtr m_box;
    QString m_keptAs;
};

} // namespace velanto
