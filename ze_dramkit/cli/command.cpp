#include "command.h"

#include "core/stop_request.h"
#include "exit_error.h"
#include "output.h"
#include "params/chip_table.h"
#include "run_session.h"

Command::Command(QString name, QString synopsis, QString summary, bool uses_chip)
    : name_(std::move(name))
    , synopsis_(std::move(synopsis))
    , summary_(std::move(summary))
    , uses_chip_(uses_chip) {}

int Command::execute(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(summary_);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption resources(QStringLiteral("resources"),
                                       QStringLiteral("Folder holding tools/ and config/, in "
                                                      "place of the installed resource/."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Console trace and the tools' output on "
                                                    "standard error."));
    parser.addOption(resources);
    parser.addOption(verbose);
    if (uses_chip_)
        parser.addOption(chip_);
    add_options(parser);

    int status = exit_status::kOk;
    try {
        if (!parser.parse(QStringList{QStringLiteral("zdk")} + arguments)) {
            throw bad_input(parser.errorText() +
                            QStringLiteral(" (zdk %1 --help lists the options)").arg(name_));
        }
        if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
            // Qt's usage line names only the program; ours names the command and its arguments.
            QString text = parser.helpText();
            text.replace(0, text.indexOf(QLatin1Char('\n')),
                         QStringLiteral("Usage: zdk %1 %2").arg(name_, synopsis_));
            output::write(text);
            return exit_status::kOk;
        }
        // From here SIGINT, SIGTERM and SIGHUP stop the run rather than kill it, so that its
        // private folder and every temporary file beside a target still go.
        stop_request::catch_stop_signals();
        const RunSession session(parser.value(resources), parser.isSet(verbose));
        status = run(parser);
        // A result that did not reach standard output in full is no result.
        if (const QString reason = output::failed_reason(); !reason.isEmpty())
            throw ExitError{exit_status::kToolFailure,
                            QStringLiteral("standard output: write error: ") + reason};
    } catch (const ExitError& error) {
        // A stop makes the step that was running fail; the stop is what the caller is told.
        if (stop_request::stop_signal() == 0)
            output::write_error(QStringLiteral("zdk %1: %2\n").arg(name_, error.message));
        status = error.status;
    }
    // As a shell reports a process a signal ended: 128 and the signal's number.
    if (const int signal = stop_request::stop_signal()) {
        output::write_error(QStringLiteral("zdk %1: stopped by %2\n")
                                .arg(name_, stop_request::signal_name(signal)));
        return 128 + signal;
    }
    return status;
}

QStringList Command::positionals(const QCommandLineParser& parser, int least, int most) const {
    const QStringList given = parser.positionalArguments();
    if (given.size() < least || (most >= 0 && given.size() > most)) {
        throw bad_input(
            QStringLiteral("expected %1 (zdk %2 --help shows how)").arg(synopsis_, name_));
    }
    return given;
}

QString Command::chip_option(const QCommandLineParser& parser) const {
    if (!uses_chip_ || !parser.isSet(chip_))
        return QString();
    const QString chip = parser.value(chip_);
    if (!chip_table::chip_names().contains(chip)) {
        throw bad_input(QStringLiteral("unknown chip %1; the chip table names %2")
                            .arg(chip, chip_table::chip_names().join(QStringLiteral(", "))));
    }
    return chip;
}
