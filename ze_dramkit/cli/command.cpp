/*
 * Takes one zdk subcommand from its arguments to its exit status. execute() registers the common
 * options and the subclass's own, parses, settles the format and quietness, opens the session and
 * calls the subclass's run(). Failures are thrown as ExitError and caught in that one place, so
 * the helpers run() uses for arguments, chip and paths need not hand back a status. input_path
 * works through the session and so belongs inside run(). A stop signal, looked at after the
 * session is closed, overrides whatever status the run had.
 */
#include "command.h"

#include "core/stop_request.h"
#include "exit_error.h"
#include "image/image_writer.h"
#include "image/opened_image.h"
#include "output.h"
#include "params/chip_table.h"
#include "run_session.h"

#include <QFileInfo>
#include <QJsonDocument>

Command::Command(QString name, QString synopsis, QString summary, bool uses_chip,
                 QStringList formats)
    : name_(std::move(name))
    , synopsis_(std::move(synopsis))
    , summary_(std::move(summary))
    , uses_chip_(uses_chip)
    , formats_(std::move(formats)) {
    // Reads the member, as the parameter of nearly the same name has been moved from by now. The
    // first format is the default. With an empty list the text has gaps, but add_common_options
    // then leaves the option out.
    format_option_.setDescription(
        QStringLiteral("Result as %1 (default %2); with json, errors are a JSON object on "
                       "standard error.")
            .arg(formats_.join(QStringLiteral(", ")), formats_.value(0)));
}

Command::~Command() = default;

// Both execute() and help_text() build their parser here, so the help lists exactly the options
// that are accepted. A command without chips or formats does not know --chip or --format and
// refuses them as unknown.
void Command::add_common_options(QCommandLineParser& parser) {
    parser.setApplicationDescription(summary_);
    parser.addOption(help_);
    parser.addOption(resources_);
    parser.addOption(verbose_);
    parser.addOption(quiet_option_);
    if (!formats_.isEmpty())
        parser.addOption(format_option_);
    if (uses_chip_)
        parser.addOption(chip_);
    add_options(parser);
}

QString Command::help_text() {
    QCommandLineParser parser;
    add_common_options(parser);
    // Qt's usage line names only the program; ours names the command and its arguments.
    QString text = parser.helpText();
    text.replace(0, text.indexOf(QLatin1Char('\n')),
                 QStringLiteral("Usage: zdk %1 %2").arg(name_, synopsis_));
    return text;
}

int Command::execute(const QStringList& arguments) {
    QCommandLineParser parser;
    add_common_options(parser);

    int status = exit_status::kOk;
    QString file;
    // A script that asked for JSON gets its usage errors as JSON too.
    const qsizetype asked = arguments.indexOf(QStringLiteral("--format"));
    if (arguments.contains(QStringLiteral("--format=json")) ||
        (asked >= 0 && arguments.value(asked + 1) == QLatin1String("json")))
        format_ = QStringLiteral("json");
    try {
        // parse() takes the first item for the program's name and skips it, so one is put in
        // front.
        if (!parser.parse(QStringList{QStringLiteral("zdk")} + arguments)) {
            throw bad_input(parser.errorText() +
                            QStringLiteral(" (zdk %1 --help lists the options)").arg(name_));
        }
        // Errors that name no file of their own are reported against the first positional
        // argument, which for `carry` is OLD.
        file = parser.positionalArguments().value(0);
        if (!formats_.isEmpty()) {
            format_ =
                parser.isSet(format_option_) ? parser.value(format_option_) : formats_.first();
            if (!formats_.contains(format_)) {
                // Emptied before the throw, so that the error about a wrong format is printed as
                // plain text, even if the search above had already chosen JSON.
                const QString wrong = std::exchange(format_, QString());
                throw bad_input(QStringLiteral("--format %1: expected one of %2")
                                    .arg(wrong, formats_.join(QStringLiteral(", "))));
            }
        }
        quiet_ = parser.isSet(quiet_option_);
        // Comes before the session and the check of positional arguments, so `zdk apply --help`
        // needs no files.
        if (parser.isSet(help_)) {
            output::write(help_text());
            return exit_status::kOk;
        }
        // An empty path from an unset variable would name the current folder or the input's.
        if (parser.isSet(resources_) && parser.value(resources_).isEmpty())
            throw bad_input(QStringLiteral("--resources: an empty folder name"));
        // From here SIGINT, SIGTERM and SIGHUP stop the run rather than kill it, so that its
        // private folder and every temporary file beside a target still go.
        stop_request::catch_stop_signals();
        session_ = std::make_unique<RunSession>(parser.value(resources_), parser.isSet(verbose_));
        // Runs before the command reads its files, so that a write that can be rolled back is
        // undone first and the command does not start from a half-written image.
        end_interrupted_writes_of_dead_runs();
        status = run(parser);
    } catch (const ExitError& error) {
        // A stop makes the step that was running fail; the stop is what the caller is told.
        if (stop_request::stop_signal() == 0)
            print_error(error, error.file.isEmpty() ? file : error.file);
        status = error.status;
    }
    // Closed only after print_error, which needs the session to take private paths out of the
    // message, and on success and failure alike.
    session_.reset();
    // As a shell reports a process a signal ended: 128 and the signal's number.
    if (const int signal = stop_request::stop_signal()) {
        // SIGINT is signal 2 and gives 130, SIGTERM is 15 and gives 143, even when run() itself
        // came back with success.
        output::write_error(QStringLiteral("zdk %1: stopped by %2\n")
                                .arg(name_, stop_request::signal_name(signal)));
        return 128 + signal;
    }
    return status;
}

// Says what became of each write on standard error, which keeps a result on standard output free
// of these lines.
void Command::end_interrupted_writes_of_dead_runs() const {
    for (const InterruptedWrite& write : end_interrupted_writes()) {
        QString said;
        switch (write.ending) {
        case InterruptedWrite::Ending::RolledBack:
            said = QStringLiteral("a write into it was interrupted and has been rolled back; it "
                                  "holds its old content");
            break;
        case InterruptedWrite::Ending::Finished:
            said = QStringLiteral("a write into it was interrupted after its last byte; it "
                                  "holds the new content");
            break;
        case InterruptedWrite::Ending::Left:
            said = QStringLiteral("a write into it was interrupted and cannot be ended (%1); its "
                                  "old content is kept in %2")
                       .arg(write.reason, write.kept_in);
            break;
        }
        output::write_error(QStringLiteral("zdk %1: %2: %3\n").arg(name_, write.file, said));
    }
}

void Command::print_error(const ExitError& error, const QString& file) const {
    // There is no session yet when parsing or the format failed, and then no private path can be
    // in the message.
    const QString message =
        session_ ? session_->without_private_paths(error.message) : error.message;
    if (!json()) {
        output::write_error(QStringLiteral("zdk %1: %2\n").arg(name_, message));
        return;
    }
    const QJsonObject object{
        {QStringLiteral("error"), message},
        {QStringLiteral("file"), file.isEmpty() ? QJsonValue() : QJsonValue(file)},
        {QStringLiteral("exit"), error.status}};
    output::write_error_bytes(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// `least` and `most` are both inclusive, and a negative `most` sets no upper limit: 2, 2 asks for
// exactly two, 1, -1 for one or more. An empty argument, as an unset shell variable in quotes
// gives, is refused here before it can be taken for a path.
QStringList Command::positionals(const QCommandLineParser& parser, int least, int most) const {
    const QStringList given = parser.positionalArguments();
    if (given.size() < least || (most >= 0 && given.size() > most)) {
        throw bad_input(
            QStringLiteral("expected %1 (zdk %2 --help shows how)").arg(synopsis_, name_));
    }
    for (const QString& argument : given) {
        if (argument.isEmpty())
            throw bad_input(QStringLiteral("an empty argument where a file or NAME belongs"));
    }
    return given;
}

// --chip wins over the file name. Without it, one chip in the name is taken and none gives the
// generic chip. Several are refused where --chip could settle them; a command without that option
// goes on with the generic chip.
ChosenChip Command::chip_for(const QCommandLineParser& parser, const QString& path) const {
    ChosenChip chosen;
    if (uses_chip_ && parser.isSet(chip_)) {
        const std::optional<QString> row = chip_table::chip_row(parser.value(chip_));
        if (!row) {
            throw bad_input(
                QStringLiteral("unknown chip %1; the chip table names %2")
                    .arg(parser.value(chip_), chip_table::chip_names().join(QStringLiteral(", "))));
        }
        // Holds the table's row for the chip, which need not be spelled as the user typed it.
        chosen = {*row, QStringLiteral("--chip")};
    } else {
        // Only the file's own name counts: the folders it lies in name boards and builds.
        const QString file_name = QFileInfo(path).fileName();
        const QStringList named = chip_table::chips_named_in(file_name);
        if (named.size() > 1 && uses_chip_) {
            throw bad_input(QStringLiteral("%1: the file name names the chips %2; name the "
                                           "chip with --chip")
                                .arg(path, named.join(QStringLiteral(" and "))));
        }
        chosen = named.size() != 1 ? ChosenChip{chip_table::kGenericChip,
                                                QStringLiteral("no chip in the file name")}
                                   : ChosenChip{named.first(), QStringLiteral("file name")};
    }
    // Goes to standard error, so that the chosen chip can be seen without mixing into the result.
    if (uses_chip_ && !quiet_ && !json()) {
        output::write_error(
            QStringLiteral("zdk %1: chip %2 (%3)\n").arg(name_, chosen.name, chosen.reason));
    }
    return chosen;
}

// Guards against editing a loader under another chip's table. The header is looked at only for a
// loader, and the generic chip claims nothing that a header could contradict. It needs the opened
// image, so it comes after the open.
void Command::check_loader_chip(const OpenedImage& image, const ChosenChip& chip) const {
    if (!image.is_loader() || chip.name == chip_table::kGenericChip)
        return;
    const QString code = image.header->emSupportChip;
    if (!chip_table::row_has_chip_code(chip.name, code)) {
        throw bad_input(QStringLiteral("%1: the loader's header names the chip code %2, not "
                                       "chip %3 (%4); name its chip with --chip")
                            .arg(image.path, code, chip.name, chip.reason));
    }
}

// Callers keep the typed argument for messages and open only what this returns: for "-" a copy of
// standard input, otherwise a path the session can reach.
QString Command::input_path(const QString& argument) const {
    if (argument != QLatin1String("-"))
        return session_->reachable(argument);
    return session_->standard_input_copy();
}

void Command::print_json(const QString& file, const OpenedImage& image, const QString& chip,
                         const QJsonObject& fields) const {
    QJsonObject object{{QStringLiteral("file"), file},
                       {QStringLiteral("kind"),
                        image.is_loader() ? QStringLiteral("loader") : QStringLiteral("ddr_bin")},
                       {QStringLiteral("chip"), chip.isEmpty() ? QJsonValue() : QJsonValue(chip)}};
    // Inserted after the common fields, so a command's field named "file", "kind" or "chip" would
    // replace the one set above.
    for (auto field = fields.begin(); field != fields.end(); ++field)
        object.insert(field.key(), field.value());
    output::write_json(QJsonDocument(object));
}
