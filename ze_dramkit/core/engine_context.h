#pragma once

#include <QString>

#include <functional>

// A write that waits for another writer of the same file.
struct LockWait {
    QString file;   // the file waited for
    QString holder; // "PROGRAM (process PID)", or empty when the lock does not say
    int limit_seconds = 0;
    bool first = false;
};

// Where the engine finds the maker's tools and the description tables, and where it keeps its
// scratch files. The window runs with the defaults, relative to its working directory; zdk
// sets one context per run before it calls the engine, with its own private work directory.
struct EngineContext {
    QString tool_dir = QStringLiteral("resource/tools");
    QString config_dir = QStringLiteral("resource/config");
    QString work_dir = QStringLiteral("output");
    // Past this a tool run counts as hung: its process group is killed and the step fails.
    // DDR bins take well under a second, loader images a few.
    int tool_time_limit_seconds = 120;
    // How long a write waits for another writer of the same file (a second window, a build
    // script's zdk) to finish before it gives up and names that writer.
    int write_lock_wait_seconds = 30;
    // Asked while a write waits for another writer of its file: once as the wait begins
    // (`first`), then every few tens of milliseconds. Answering false gives the wait up.
    std::function<bool(const LockWait&)> on_lock_wait;
};

const EngineContext& engine_context();
void set_engine_context(const EngineContext& context);
