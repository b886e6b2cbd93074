#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>

#include "core/models/project_model.h"

namespace velanto {

// The start-up page's one job: a short announcement scan (so stored devices
// carry fresh addresses), then the first real page: home when a project is
// stored, the configuration list otherwise.
class StartupNavigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    static constexpr std::chrono::seconds kScanDuration{4};

    explicit StartupNavigation(QObject *parent = nullptr) : QObject(parent) {}

    // Runs the decision in its own task, after the page is built.
    Q_INVOKABLE void start();

    static QString targetRoute(const QList<ProjectModel> &projects);

signals:
    void navigated(const QString &route);

private:
    QCoro::Task<void> decide();
};

} // namespace velanto
