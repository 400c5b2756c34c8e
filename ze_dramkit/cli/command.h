#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// One zdk command. The base owns the option parsing, --help, the common options
// (--resources, --verbose and, where the command uses a chip, --chip) and the run's private
// session; a command adds its own options and does its work in run().
class Command {
public:
    virtual ~Command() = default;

    const QString& name() const { return name_; }
    const QString& summary() const { return summary_; }

    // `arguments` are those after the command name. Returns the exit status.
    int execute(const QStringList& arguments);

protected:
    // `synopsis`: the arguments after "zdk NAME" as the help shows them.
    Command(QString name, QString synopsis, QString summary, bool uses_chip);

    virtual void add_options(QCommandLineParser& parser) = 0;
    // Throws ExitError for every refusal and failure.
    virtual int run(const QCommandLineParser& parser) = 0;

    // The positional arguments, refused unless there are at least `least` (and at most
    // `most`, when given).
    QStringList positionals(const QCommandLineParser& parser, int least, int most = -1) const;
    // The --chip value checked against the chip table, or empty when not given.
    QString chip_option(const QCommandLineParser& parser) const;

private:
    QString name_;
    QString synopsis_;
    QString summary_;
    bool uses_chip_;
    QCommandLineOption chip_{QStringLiteral("chip"),
                             QStringLiteral("Chip platform, as the chip table names it "
                                            "(for example ZE7560/ZE7561)."),
                             QStringLiteral("C")};
};
