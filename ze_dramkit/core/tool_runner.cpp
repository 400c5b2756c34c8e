#include "core/tool_runner.h"

#include "core/console_trace.h"
#include "core/engine_context.h"
#include "core/stop_request.h"
#include "core/text_lines.h"
#include "core/tool_groups.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/stat.h>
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

// Why `program` did not start, as a cause the front ends word: a missing file (or a link to
// none), a folder, a file without execute permission for this user (its mode in octal as the
// detail), else the system's own words from the failed start (an interpreter that is missing, a
// format the system cannot run).
void note_unrunnable(ToolRun& run, const QString& start_error) {
    const QFileInfo file(run.program);
    if (!file.exists()) {
        run.unrunnable_cause = Failure::Cause::Missing;
        return;
    }
    if (!file.isFile()) {
        run.unrunnable_cause = Failure::Cause::NotRegular;
        return;
    }
#ifndef Q_OS_WIN
    const QByteArray name = QFile::encodeName(run.program);
    struct stat info {};
    if (::access(name.constData(), X_OK) != 0 && ::stat(name.constData(), &info) == 0) {
        run.unrunnable_cause = Failure::Cause::NotExecutable;
        run.unrunnable_reason = QString::number(info.st_mode & 07777, 8).rightJustified(3, u'0');
        return;
    }
#endif
    // The start's own words end in the system's text of the error exec met.
    const qsizetype colon = start_error.lastIndexOf(QStringLiteral(": "));
    run.unrunnable_reason = colon < 0 ? start_error : start_error.mid(colon + 2);
    for (const int error : {ENOEXEC, EACCES, ENOENT, ENOTDIR, ELOOP, ENAMETOOLONG, ENOMEM, E2BIG}) {
        if (run.unrunnable_reason == system_error_text(error))
            run.unrunnable_error = error;
    }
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
    if (!started) {
        Failure failure{Failure::Kind::ToolUnrunnable, unrunnable_cause,
                        unrunnable_file.isEmpty() ? program : unrunnable_file};
        failure.detail = unrunnable_reason;
        failure.system_error = unrunnable_error;
        return failure;
    }
    if (timed_out)
        return Failure{Failure::Kind::ToolTimedOut, program};
    if (printed_too_much) {
        Failure failure{Failure::Kind::ToolFailed, Failure::Cause::PrintedTooMuch, program};
        failure.count = kToolOutputLimitMB;
        return failure;
    }
    Failure failure{Failure::Kind::ToolFailed, program};
    if (crashed)
        failure.cause = Failure::Cause::Crashed;
    else
        failure.exit_code = exit_code;
    failure.tool_line = last_output_line();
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
    if (!run.started) {
        const QFileInfo tool(program);
        run.unrunnable_file = tool.isSymLink() ? tool.symLinkTarget() : program;
        note_unrunnable(run, process.errorString());
    }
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
