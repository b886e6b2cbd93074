#pragma once

class QObject;

// SIGTERM and SIGINT (a session ending, Ctrl-C in a terminal) end the event
// loop as closing the window does, so the library's quit steps run. Nothing
// happens on platforms without these signals.
namespace TerminationSignals {

void quitOnTermination(QObject *context);

} // namespace TerminationSignals
