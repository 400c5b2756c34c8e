#pragma once

#include <QString>
#include <QStringList>

// How one run of an external tool ended.
struct ToolRun {
    QString program;
    bool started = false; // false: missing, not executable, or refused to start
    bool crashed = false;
    int exit_code = -1;
    QString output; // standard output, every CR LF and lone CR turned into "\n"

    bool succeeded() const { return started && !crashed && exit_code == 0; }
    // The last non-empty output line, which is where the tools put their reason.
    QString last_output_line() const;
    // Why the run failed, in plain words for a message: "<program> exited with code 2: <line>".
    QString failure_reason() const;
};

// Runs a program with an argument list (never through a shell) in the current working
// directory, waits for it, and echoes its standard output to the console trace followed by
// one line end. Standard error is left to the terminal.
ToolRun run_tool(const QString& program, const QStringList& arguments);
