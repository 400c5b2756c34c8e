#pragma once

#include "core/failure.h"

#include <QString>
#include <QStringList>

// The most of a tool's standard output that is kept: the listings and dumps are a few kB, so a
// tool printing more is broken, and reading on would end the program for want of memory.
inline constexpr int kToolOutputLimitMB = 16;

// How one run of an external tool ended.
struct ToolRun {
    QString program;
    bool started = false; // false: missing, not executable, or refused to start
    // When it did not start: the file as the user put it there (a link's target: the maker's
    // tool in the user's tools folder) and why it cannot be run.
    QString unrunnable_file;
    Failure::Cause unrunnable_cause = Failure::Cause::None;
    QString unrunnable_reason; // the mode of a file not executable, else the system's words
    int unrunnable_error = 0;  // the system error behind those words, where one is known
    bool crashed = false;
    bool timed_out = false;        // killed after the context's tool time limit
    bool printed_too_much = false; // killed once its output passed kToolOutputLimitMB
    int exit_code = -1;
    QString output; // standard output, every CR LF and lone CR turned into "\n"

    bool succeeded() const {
        return started && !timed_out && !printed_too_much && !crashed && exit_code == 0;
    }
    // The last non-empty output line, which is where the tools put their reason.
    QString last_output_line() const;
    // Why the run failed: ToolUnrunnable (the file and the cause that it cannot be run),
    // ToolTimedOut or ToolFailed with the tool as the subject, its exit code (or the crash) and
    // its last line.
    Failure failure() const;
};

// Runs a program with an argument list (never through a shell) in the current working
// directory, waits for it (at most the context's tool time limit), and echoes its standard
// output to the console trace followed by one line end. Standard error is left to the terminal.
// The tool runs in a process group of its own, which is killed when the run ends, times out or
// is stopped, so no child the tool started outlives it; on Linux the tool itself also dies
// with the program, even a killed one.
ToolRun run_tool(const QString& program, const QStringList& arguments);
