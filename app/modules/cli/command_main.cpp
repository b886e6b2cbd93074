// The program started with a command word instead of for its window: no
// display, no engine. The command goes to the program already running on the
// same documents folder when there is one (its screens and store then
// follow); otherwise it is carried out here, over the store and the devices.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>

#include <cstdio>

#include <QCoro/QCoroTask>

#include "core/box/box_store.h"
#include "core/interactor/repositories/box_settings.h"
#include "core/interactor/utils/box_utils.h"
#include "core/models/stored_layouts.h"
#include "core/platform/single_instance.h"
#include "core/utils/app_exception.h"
#include "core/utils/log.h"
#include "core/utils/log_file.h"
#include "core/utils/task_failure.h"
#include "modules/cli/zone_command.h"
#include "modules/cli/zone_command_runner.h"

namespace velanto {

namespace {

using Answer = ZoneCommandRunner::Answer;

int finish(const Answer &answer)
{
    std::fputs(answer.out.toUtf8().constData(), stdout);
    std::fflush(stdout);
    std::fputs(answer.err.toUtf8().constData(), stderr);
    return answer.status;
}

QCoro::Task<Answer> performHere(ZoneCommand::Request request, QString documents)
{
    BoxStore store;
    registerStoredLayouts(store);
    store.setHomeDirectory(documents);
    // Listing must leave no trace, and a missing store holds no project.
    if (!QFile::exists(store.boxFilePath(BoxUtils::kAppBox)))
        co_return ZoneCommandRunner::failed(
            {ZoneCommand::StoreProblem,
             QStringLiteral("no project is stored in %1; add one in the velanto window first").arg(documents)});
    BoxPtr box;
    try {
        box = co_await BoxUtils::init(store);
    } catch (...) {
        co_return ZoneCommandRunner::failed(
            {ZoneCommand::StoreProblem,
             QStringLiteral("the store cannot be opened: %1").arg(failureText(std::current_exception()))});
    }
    Answer answer;
    {
        BoxSettings settings(box);
        ZoneCommandRunner runner(&settings, nullptr);
        answer = co_await runner.perform(request);
    }
    try {
        co_await BoxUtils::closeBox(store);
    } catch (...) {
        answer.status = ZoneCommand::StoreProblem;
        answer.err += QStringLiteral("velanto: the store cannot be closed: %1\n")
                          .arg(failureText(std::current_exception()));
    }
    co_return answer;
}

// Runs `task` to its end on an event loop of its own (the host runs none).
Answer runToEnd(QCoro::Task<Answer> task)
{
    QEventLoop loop;
    Answer answer{ZoneCommand::StoreProblem, {}, {}};
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            answer = co_await std::move(task);
        } catch (...) {
            answer = ZoneCommandRunner::failed(
                {ZoneCommand::StoreProblem, failureText(std::current_exception())});
        }
        loop.quit();
    };
    auto running = runner();
    if (!running.isReady())
        loop.exec();
    return answer;
}

} // namespace

} // namespace velanto

extern "C" Q_DECL_EXPORT int velanto_command_main(int argc, char **argv)
{
    using namespace velanto;
    // Every log line goes to the log file only: standard error carries the
    // command's own messages.
    installLogPattern();
    installLogFile(false);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // A wrong word or value is told before anything is asked of anyone.
    auto parsed = ZoneCommand::parse(arguments);
    if (const auto *failure = std::get_if<ZoneCommand::Failure>(&parsed))
        return finish(ZoneCommandRunner::failed(*failure));

    // Read once: the running program is looked for, and the store opened, in
    // the same folder.
    const QString documents = BoxUtils::documentsDirectory();
    SingleInstance instance(documents);
    SingleInstance::CommandAnswer handed;
    switch (instance.forward(arguments, &handed)) {
    case SingleInstance::Forward::Answered:
        return finish({handed.status, handed.out, handed.err});
    case SingleInstance::Forward::NoAnswer:
        return finish(ZoneCommandRunner::failed(
            {ZoneCommand::StoreProblem,
             QStringLiteral("a velanto program runs on this documents folder but did not answer")}));
    case SingleInstance::Forward::NoProgram:
        break;
    }
    return finish(runToEnd(performHere(std::get<ZoneCommand::Request>(std::move(parsed)), documents)));
}
