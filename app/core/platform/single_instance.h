#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>

class QLocalSocket;

namespace velanto {

// One running program per documents folder. A later start finds the running
// one through a local socket named after the folder, asks it to bring its
// window to the front and ends, instead of failing on the box's lock.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,      // nobody else runs on this folder; later starts are answered here
        HandedOver, // a running program has been asked to show its window
        Unanswered, // a program holds the name but did not answer in time
    };

    static constexpr std::chrono::milliseconds kAnswerTimeout{3000};

    explicit SingleInstance(const QString &documentsDirectory, QObject *parent = nullptr);

    // The same for every spelling of the same folder; one folder, one name.
    static QString serverName(const QString &documentsDirectory);
    QString name() const { return m_name; }

    // Blocks for at most about twice `answerTimeout`: it runs before the
    // event loop, and the program cannot go on until it knows.
    Claim claim(std::chrono::milliseconds answerTimeout = kAnswerTimeout);
    bool isListening() const { return m_server.isListening(); }

signals:
    // A later start asked for the window.
    void showRequested();

private:
    enum class Ask { Shown, NoServer, NoAnswer };
    Ask askRunningToShow(std::chrono::milliseconds timeout);
    bool listen();
    void serve(QLocalSocket *socket);

    QString m_name;
    QLocalServer m_server;
};

} // namespace velanto
