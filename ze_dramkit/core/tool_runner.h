#pragma once

#include "core/failure.h"

#include <QString>
#include <QStringList>

// Past this a tool run counts as hung: it is killed and the step fails. DDR bins take well
// under a second, loader images a few.
inline constexpr int kToolTimeLimitSeconds = 120;

// How one run of an external tool ended.
struct ToolRun {
    QString program;
    bool started = false; // false: missing, not executable, or refused to start
    bool crashed = false;
    bool timed_out = false; // killed after kToolTimeLimitSeconds
    int exit_code = -1;
    QString output; // standard output, every CR LF and lone CR turned into "\n"

    bool succeeded() const { return started && !timed_out && !crashed && exit_code == 0; }
    // The last non-empty output line, which is where the tools put their reason.
    QString last_output_line() const;
    // Why the run failed: ToolUnrunnable, ToolTimedOut or ToolFailed with the tool as the
    // subject and its reason (exit code or crash, and its last line) as the detail.
    Failure failure() const;
};

// Runs a program with an argument list (never through a shell) in the current working
// directory, waits for it (at most kToolTimeLimitSeconds), and echoes its standard output to the
// console trace followed by one line end. Standard error is left to the terminal.
ToolRun run_tool(const QString& program, const QStringList& arguments);
