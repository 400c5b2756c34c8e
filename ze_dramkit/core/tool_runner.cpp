#include "core/tool_runner.h"

#include "core/console_trace.h"
#include "core/engine_context.h"
#include "core/stop_request.h"
#include "core/text_lines.h"
#include "core/tool_groups.h"

#include <QDeadlineTimer>
#include <QProcess>

#ifndef Q_OS_WIN
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

constexpr qint64 kOutputLimitBytes = qint64{kToolOutputLimitMB} * 1024 * 1024;

// In the child between fork and exec: a group of its own, so that a stop or a time limit
// reaches the tool's own children too, and on Linux the kernel's kill when the program dies.
// Windows: started suspended, to run only inside its job object.
void detach_into_own_group(QProcess& process) {
#ifndef Q_OS_WIN
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program died before the death signal was armed.
        if (::getppid() != parent)
            ::_exit(127);
#endif
    });
#else
    tool_groups::start_held(process);
#endif
}

void kill_group(qint64 group) {
#ifndef Q_OS_WIN
    tool_groups::signal_group(group, SIGKILL);
#else
    tool_groups::signal_group(group, 0);
#endif
}

} // namespace

QString ToolRun::last_output_line() const {
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

Failure ToolRun::failure() const {
    if (!started)
        return Failure{Failure::Kind::ToolUnrunnable, program, QString()};
    if (timed_out)
        return Failure{Failure::Kind::ToolTimedOut, program, QString()};
    if (printed_too_much)
        return Failure{Failure::Kind::ToolFailed, program,
                       QStringLiteral("the tool printed more than %1 MB").arg(kToolOutputLimitMB)};
    QString detail =
        crashed ? QStringLiteral("crashed") : QStringLiteral("exited with code %1").arg(exit_code);
    const QString line = last_output_line();
    if (!line.isEmpty())
        detail += QStringLiteral(": ") + line;
    Failure failure{Failure::Kind::ToolFailed, program, detail};
    if (!crashed)
        failure.exit_code = exit_code;
    failure.tool_line = line;
    return failure;
}

ToolRun run_tool(const QString& program, const QStringList& arguments) {
    ToolRun run;
    run.program = program;

    // A run asked to stop starts no further tool.
    if (stop_request::stop_signal() != 0) {
        trace_line(QStringLiteral("stopped, not run: ") + program);
        return run;
    }
    const QString work_dir = engine_context().work_dir;
    QDeadlineTimer deadline(qint64{engine_context().tool_time_limit_seconds} * 1000);
    QProcess process;
    // Standard error goes to our own, so a tool's complaints still reach the terminal.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    detach_into_own_group(process);
    process.start(program, arguments, QIODevice::ReadOnly);
    run.started = process.waitForStarted(static_cast<int>(deadline.remainingTime()));
#ifdef Q_OS_WIN
    if (run.started && !tool_groups::hold(process)) {
        process.kill();
        process.waitForFinished(-1);
        run.started = false;
    }
#endif
    QByteArray output;
    if (run.started) {
        const qint64 group = process.processId();
        tool_groups::note(work_dir, group);
        stop_request::tool_started(group);
        // Read as it comes, so that the limit on what is kept holds.
        while (true) {
            output += process.readAllStandardOutput();
            if (output.size() > kOutputLimitBytes) {
                run.printed_too_much = true;
                output.truncate(kOutputLimitBytes);
                break;
            }
            if (process.state() == QProcess::NotRunning)
                break;
            if (deadline.hasExpired()) {
                run.timed_out = true;
                break;
            }
            // A tool that closed its output and works on is waited for to the end.
            if (!process.waitForReadyRead(static_cast<int>(deadline.remainingTime())) &&
                process.state() != QProcess::NotRunning)
                process.waitForFinished(static_cast<int>(deadline.remainingTime()));
        }
        stop_request::tool_ended();
        // Whatever the tool left running in its group ends with it.
        kill_group(group);
        if (process.state() != QProcess::NotRunning)
            process.waitForFinished(-1);
        tool_groups::forget(work_dir, group);
        run.crashed = process.exitStatus() == QProcess::CrashExit;
        run.exit_code = run.crashed ? -1 : process.exitCode();
        run.output = normalise_line_ends(QString::fromLocal8Bit(output));
    }
    trace_line(run.output);
    return run;
}
