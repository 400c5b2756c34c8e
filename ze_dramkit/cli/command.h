#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

struct ExitError;
class RunSession;
struct OpenedImage;

// The chip a command works with and why: --chip, the file name, or neither ("Other").
struct ChosenChip {
    QString name;
    QString reason;
};

// One zdk command. The base owns the option parsing, --help, the common options (--resources,
// --verbose, --quiet, --format where the command prints results and, where it uses a chip,
// --chip), the run's private session and the one shape of its JSON results and errors; a
// command adds its own options and does its work in run().
class Command {
public:
    virtual ~Command();

    const QString& name() const { return name_; }
    const QString& summary() const { return summary_; }
    // The help text of `zdk NAME --help`.
    QString help_text();

    // `arguments` are those after the command name. Returns the exit status.
    int execute(const QStringList& arguments);

    const QString& format() const { return format_; }
    bool json() const { return format_ == QLatin1String("json"); }
    bool quiet() const { return quiet_; }
    // Prints the one shape of a JSON result: `file`, `kind` and `chip`, then `fields`.
    void print_json(const QString& file, const OpenedImage& image, const QString& chip,
                    const QJsonObject& fields) const;

protected:
    // `synopsis`: the arguments after "zdk NAME" as the help shows them. `formats`: the values
    // of --format, the first the default; none when the command prints no results.
    Command(QString name, QString synopsis, QString summary, bool uses_chip,
            QStringList formats = {QStringLiteral("text"), QStringLiteral("json")});

    virtual void add_options(QCommandLineParser& parser) = 0;
    // Throws ExitError for every refusal and failure.
    virtual int run(const QCommandLineParser& parser) = 0;

    // The positional arguments, refused unless there are at least `least` (and at most
    // `most`, when given).
    QStringList positionals(const QCommandLineParser& parser, int least, int most = -1) const;
    // The chip for the file at `path`, said on standard error unless --quiet or JSON: --chip,
    // else the one chip the file name names (two named are refused), else "Other".
    ChosenChip chip_for(const QCommandLineParser& parser, const QString& path) const;
    // For a loader, refuses a chip other than the one its header names.
    void check_loader_chip(const OpenedImage& image, const ChosenChip& chip) const;
    // The file to open for FILE: "-" is standard input, copied into the run's private folder.
    QString input_path(const QString& argument) const;

private:
    QString name_;
    QString synopsis_;
    QString summary_;
    bool uses_chip_;
    QStringList formats_;
    QString format_;
    bool quiet_ = false;
    std::unique_ptr<RunSession> session_;
    QCommandLineOption help_{{QStringLiteral("h"), QStringLiteral("help")},
                             QStringLiteral("Displays help on this command.")};
    QCommandLineOption resources_{QStringLiteral("resources"),
                                  QStringLiteral("Folder holding tools/ and config/, in place of "
                                                 "the installed resource/."),
                                  QStringLiteral("DIR")};
    QCommandLineOption verbose_{QStringLiteral("verbose"),
                                QStringLiteral("Console trace and the tools' output on standard "
                                               "error.")};
    QCommandLineOption quiet_option_{QStringLiteral("quiet"),
                                     QStringLiteral("No change report and no note of the chip "
                                                    "chosen; errors only.")};
    QCommandLineOption format_option_{QStringLiteral("format"), QString(), QStringLiteral("F")};
    QCommandLineOption chip_{QStringLiteral("chip"),
                             QStringLiteral("Chip platform, either name of a chip table row in "
                                            "any case (for example ZE7560, ze7561)."),
                             QStringLiteral("C")};

    void add_common_options(QCommandLineParser& parser);
    // Before anything else: the writes in place that a run which died left unfinished.
    void end_interrupted_writes_of_dead_runs() const;
    void print_error(const ExitError& error, const QString& file) const;
};
