#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/models/scene_model.h"

namespace velanto {

struct UnconfirmedCommand;

class HomePageController;
class SettingsContract;

// The scenes of the home page's project: saved from the zones as the devices
// last confirmed them, renamed, updated, deleted, and recalled. A recall sends
// each device, in one burst over the home page's own connection, only the
// lines that change something, and waits for each line's answer; the screens
// and the store follow those answers as they follow any other command's.
// A part of HomePageController, which the screens reach it through.
class SceneController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the home controller")
    Q_PROPERTY(QStringList sceneNames READ sceneNames NOTIFY sceneNamesChanged)
    Q_PROPERTY(bool recalling READ recalling NOTIFY recallingChanged)
    // What the last recall says: its title, then one line per zone that did
    // not follow (refused, unanswered, gone).
    Q_PROPERTY(QString reportTitle READ reportTitle NOTIFY reportChanged)
    Q_PROPERTY(QStringList reportLines READ reportLines NOTIFY reportChanged)

public:
    // The answer to a recall, zone by zone; zones absent here followed.
    struct ZoneProblem {
        QString zoneName;
        QString deviceName;
        QStringList refused;
        QStringList unanswered;
        bool operator==(const ZoneProblem &) const = default;
    };
    struct Report {
        QString scene;
        bool found = false;
        int linesSent = 0;
        QList<ZoneProblem> problems;
        QStringList skippedZones;
        QStringList skippedSettings;
        // From the action to the last answer a device gave; -1 without any.
        qint64 lastAnswerMs = -1;
        bool complete() const
        {
            return found && problems.isEmpty() && skippedZones.isEmpty() && skippedSettings.isEmpty();
        }
    };

    SceneController(HomePageController *home, SettingsContract *settings);
    ~SceneController() override;

    QStringList sceneNames() const { return m_names; }
    bool recalling() const { return m_recall != nullptr; }
    QString reportTitle() const { return m_reportTitle; }
    QStringList reportLines() const { return m_reportLines; }

    QList<SceneModel> scenes() const;

    // Why `name` cannot be given to a new scene (or to `renaming`); empty when it can.
    Q_INVOKABLE QString nameProblem(const QString &name, const QString &renaming = {}) const;
    // The zone as a save sheet names it, to leave it out of a scene.
    Q_INVOKABLE QString zoneKey(const velanto::ZoneModel &zone) const;
    // Every visible zone of the project but those named in `unticked`; false
    // (and nothing stored) when the name cannot be used or no zone is left.
    Q_INVOKABLE bool save(const QString &name, const QStringList &unticked = {});
    Q_INVOKABLE bool rename(const QString &name, const QString &newName);
    // The scene's zones take the state they have now; zones the project no
    // longer has keep what they had.
    Q_INVOKABLE bool update(const QString &name);
    Q_INVOKABLE bool remove(const QString &name);
    // Detached: the sheet holds no continuation.
    Q_INVOKABLE void recall(const QString &name);
    [[nodiscard]] QCoro::Task<Report> recallScene(QString name);

    // Every text a device sends on the home page's connections.
    void deviceText(const QString &text);
    // A command the device refused or left unanswered.
    void commandUnconfirmed(const UnconfirmedCommand &command);
    // The project changed: its scenes are listed.
    void reload();

signals:
    void sceneNamesChanged();
    void recallingChanged();
    void reportChanged();

private:
    struct Recall;
    bool store(const QList<SceneModel> &scenes);
    void showReport(const Report &report);
    [[nodiscard]] QCoro::Task<void> recallAndShow(QString name);
    [[nodiscard]] QCoro::Task<void> sendBurst(SceneExt::RecallBurst burst, std::shared_ptr<Recall> recall);

    QPointer<HomePageController> m_home;
    SettingsContract *m_settings;
    QString m_projectId;
    QStringList m_names;
    std::shared_ptr<Recall> m_recall;
    QString m_reportTitle;
    QStringList m_reportLines;
};

} // namespace velanto
