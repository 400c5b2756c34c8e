#include "core/tool_runner.h"

#include "core/console_trace.h"
#include "core/stop_request.h"
#include "core/text_lines.h"

#include <QProcess>

QString ToolRun::last_output_line() const {
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

Failure ToolRun::failure() const {
    if (!started)
        return Failure{Failure::Kind::ToolUnrunnable, program, QString()};
    if (timed_out)
        return Failure{Failure::Kind::ToolTimedOut, program, QString()};
    QString detail =
        crashed ? QStringLiteral("crashed") : QStringLiteral("exited with code %1").arg(exit_code);
    const QString line = last_output_line();
    if (!line.isEmpty())
        detail += QStringLiteral(": ") + line;
    return Failure{Failure::Kind::ToolFailed, program, detail};
}

ToolRun run_tool(const QString& program, const QStringList& arguments) {
    ToolRun run;
    run.program = program;

    // A run asked to stop starts no further tool.
    if (stop_request::stop_signal() != 0) {
        trace_line(QStringLiteral("stopped, not run: ") + program);
        return run;
    }
    QProcess process;
    // Standard error goes to our own, so a tool's complaints still reach the terminal.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments, QIODevice::ReadOnly);
    run.started = process.waitForStarted(-1);
    if (run.started) {
        stop_request::tool_started(process.processId());
        const bool finished = process.waitForFinished(kToolTimeLimitSeconds * 1000);
        stop_request::tool_ended();
        if (!finished) {
            run.timed_out = true;
            process.kill();
            process.waitForFinished(-1);
        }
        run.crashed = process.exitStatus() == QProcess::CrashExit;
        run.exit_code = run.crashed ? -1 : process.exitCode();
        run.output = normalise_line_ends(QString::fromLocal8Bit(process.readAllStandardOutput()));
    }
    trace_line(run.output);
    return run;
}
