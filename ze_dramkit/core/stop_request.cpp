#include "core/stop_request.h"

#include <atomic>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/types.h>
#endif

namespace stop_request {
namespace {

// Both are read in a signal handler, so both must be lock-free.
std::atomic<int> requested{0};
std::atomic<qint64> running_tool{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<qint64>::is_always_lock_free);

#ifndef Q_OS_WIN
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The whole group the tool leads, so that its own children stop with it.
void terminate_tool(qint64 group) {
    if (group > 1)
        ::kill(static_cast<pid_t>(-group), SIGTERM);
}

extern "C" void note_stop(int signal) {
    int none = 0;
    requested.compare_exchange_strong(none, signal);
    terminate_tool(running_tool.load());
}
#endif

} // namespace

void catch_stop_signals() {
#ifndef Q_OS_WIN
    struct sigaction action {};
    action.sa_handler = note_stop;
    sigemptyset(&action.sa_mask);
    // A second signal of the kind finds the default action again: a run that does not come
    // to an end can still be killed the usual way.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (const int signal : kStopSignals)
        ::sigaction(signal, &action, nullptr);
#endif
}

int stop_signal() {
    return requested.load();
}

QString signal_name(int signal) {
#ifndef Q_OS_WIN
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        break;
    }
#endif
    return QStringLiteral("signal %1").arg(signal);
}

void tool_started(qint64 group) {
    running_tool.store(group);
#ifndef Q_OS_WIN
    if (requested.load() != 0)
        terminate_tool(group);
#endif
}

void tool_ended() {
    running_tool.store(0);
}

} // namespace stop_request
