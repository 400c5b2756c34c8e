#pragma once

#include <QString>
#include <QtGlobal>

// A stop asked of a whole command-line run from outside: SIGINT (Ctrl+C), SIGTERM (a build
// pipeline cancelled) or SIGHUP (its terminal closed). The signal itself only notes the stop
// and stops the tool that is running; the run then ends through its usual failure paths, so
// temporary files are removed as after any failed step. Before each tool run and before a
// temporary file replaces anything, the engine looks at the stop. The window never catches
// these signals, so for it nothing is ever stopped.
namespace stop_request {

// From now on the three signals stop the run instead of killing the process outright; a
// second one of the same kind kills it as usual. Nothing on Windows.
void catch_stop_signals();

// The signal that asked for the stop, 0 while none did.
int stop_signal();

// Its name, such as "SIGTERM".
QString signal_name(int signal);

// The process group of the tool run by the tool runner: a stop terminates the group. A stop
// that came before the tool was registered terminates it at once.
void tool_started(qint64 group);
void tool_ended();

} // namespace stop_request
