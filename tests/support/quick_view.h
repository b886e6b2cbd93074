#pragma once

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QVariantMap>
#include <QtTest>

#include <memory>

#include "application.h"

namespace test {

// A window as the program opens it: the application's QML module, the content
// sized to the window, 650 x 730, its screens reaching `app`.
inline std::unique_ptr<QQuickView> newView(velanto::Application *app = nullptr)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (app)
        app->attachTo(view->engine());
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(650, 730);
    return view;
}

// Builds `qml` with the `initial` properties as the view's content and shows it.
// Null, with the errors logged, when it cannot be built or the window never shows.
inline QQuickItem *showQml(QQuickView *view, const QByteArray &qml, const QVariantMap &initial = {})
{
    QQmlComponent component(view->engine());
    component.setData(qml, QUrl());
    auto *root = qobject_cast<QQuickItem *>(component.createWithInitialProperties(initial, view->rootContext()));
    if (!root) {
        qWarning() << component.errors();
        return nullptr;
    }
    view->setContent(QUrl(), &component, root);
    view->show();
    return QTest::qWaitForWindowExposed(view) ? root : nullptr;
}

} // namespace test
