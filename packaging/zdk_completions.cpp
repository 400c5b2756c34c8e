// Makes zdk's bash and zsh completions at build time from zdk itself: its commands and their
// options as `zdk help` and `zdk help COMMAND` list them, and the chip names and DRAM types from
// the engine's tables. An option added to a command comes into the completions with the next
// build. Usage: ze_zdk_completions ZDK TEMPLATE_DIR OUT_DIR
#include "params/chip_table.h"
#include "params/dram_types.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

namespace {

struct Option {
    QString short_name; // "-o", or empty
    QString name;       // "--output"
    QString value;      // the value's name in the help ("OUT", "en|zh"), empty for a flag
    QString summary;    // the description's first sentence
};

// Pairs a command with what options_in read from its help. main stops when a list comes out empty,
// so later loops can count on at least one option for each command.
struct CommandOptions {
    QString name;
    QList<Option> options;
};

// Ends the program with status 1, which is why callers such as read_template need no return after
// it. std::exit does not unwind the stack, so destructors of the callers' locals do not run.
[[noreturn]] void fail(const QString& message) {
    std::fprintf(stderr, "ze_zdk_completions: %s\n", qPrintable(message));
    std::exit(1);
}

// An empty argument list runs `zdk help`, and {command} runs `zdk help COMMAND`. Only standard
// output is returned, so text printed to standard error never reaches the parsers.
QString help_of(const QString& zdk, const QStringList& arguments) {
    QProcess process;
    process.start(zdk, QStringList{QStringLiteral("help")} + arguments);
    // waitForFinished is false both when the program could not start and when it runs past 30
    // seconds. The exit code means something only after a normal exit, so the exit status is
    // tested first.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        fail(QStringLiteral("%1 help %2 failed").arg(zdk, arguments.join(QLatin1Char(' '))));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The options of one command's help: an entry starts "  [-x, ]--name [<VALUE>]  Description"
// and its description goes on in the lines indented further.
QList<Option> options_in(const QString& help) {
    // "  -o, --output <OUT>  Write here" gives "-o", "--output", "OUT" and "Write here". Exactly
    // two spaces must stand before the first dash; a line indented further fails here and is tried
    // as a continuation.
    static const QRegularExpression entry(
        QStringLiteral("^  (?:(-\\w), )?(--[\\w-]+)(?: <([^>]+)>)?(?:\\s+(.*))?$"));
    static const QRegularExpression more(QStringLiteral("^\\s{3,}(\\S.*)$"));
    QList<Option> options;
    // Runs parallel to options: both lists grow together, so one index names the same option in
    // each. The full text is collected here because a sentence may end only on a continuation
    // line.
    QStringList descriptions;
    bool in_options = false;
    for (const QString& line : help.split(QLatin1Char('\n'))) {
        if (line == QLatin1String("Options:")) {
            in_options = true;
            continue;
        }
        if (!in_options)
            continue;
        // The first empty or unindented line ends the section, so options listed after a blank
        // line are not read.
        if (line.isEmpty() || !line.startsWith(QLatin1Char(' ')))
            break;
        const QRegularExpressionMatch match = entry.match(line);
        // An entry is tried before a continuation. Continuation text ahead of the first entry is
        // dropped, as there is no description yet for last() to return.
        if (match.hasMatch()) {
            options.append({match.captured(1), match.captured(2), match.captured(3), QString()});
            descriptions.append(match.captured(4));
        } else if (const QRegularExpressionMatch next = more.match(line);
                   next.hasMatch() && !descriptions.isEmpty()) {
            descriptions.last() += QLatin1Char(' ') + next.captured(1);
        }
    }
    // The stop must be followed by white space or the end of the text, so a dot inside a file name
    // does not count: "Write dump.txt here; else print" is cut to "Write dump.txt here". Text
    // without such a stop is kept whole.
    static const QRegularExpression sentence_end(QStringLiteral("[.;](\\s|$)"));
    for (qsizetype i = 0; i < options.size(); ++i) {
        QString summary = descriptions.at(i).trimmed();
        const qsizetype end = summary.indexOf(sentence_end);
        if (end >= 0)
            summary.truncate(end);
        // Characters that mean something in a zsh option descriptor.
        summary.remove(QRegularExpression(QStringLiteral("[\\[\\]:'\\\\`$]")));
        options[i].summary = summary;
    }
    return options;
}

// The commands of the overview, "  NAME  Summary" under "Commands:", and the global options of
// its usage line, "[--name VALUE]" before COMMAND.
void read_overview(const QString& help, QStringList* commands, QList<Option>* global) {
    // Takes the first line up to the word COMMAND, so brackets that follow it are not read as
    // global options.
    const QString usage =
        help.section(QLatin1Char('\n'), 0, 0).section(QStringLiteral("COMMAND"), 0, 0);
    // "[--format F]" gives "--format" and "F"; a bracket with a name alone gives an empty value
    // and so a flag. The value must be in capitals for the bracket to match.
    static const QRegularExpression bracket(QStringLiteral("\\[(--[\\w-]+)(?: ([A-Z]+))?\\]"));
    for (auto it = bracket.globalMatch(usage); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The usage line has no descriptions, so the summary stays empty here and main fills it
        // from the commands' own options.
        global->append({QString(), match.captured(1), match.captured(2), QString()});
    }
    // A name must be lower-case letters followed by at least two spaces. The first line under
    // "Commands:" that does not fit ends the list, so a name with a digit or hyphen would also cut
    // off the commands after it.
    static const QRegularExpression command(QStringLiteral("^  ([a-z]+)\\s{2,}"));
    bool in_commands = false;
    for (const QString& line : help.split(QLatin1Char('\n'))) {
        if (line == QLatin1String("Commands:")) {
            in_commands = true;
        } else if (in_commands) {
            const QRegularExpressionMatch match = command.match(line);
            if (!match.hasMatch())
                break;
            // Leaving `help` out keeps main from asking for its options, where an empty list would
            // stop the build step.
            if (match.captured(1) != QLatin1String("help"))
                commands->append(match.captured(1));
        }
    }
    if (commands->isEmpty())
        fail(QStringLiteral("zdk help lists no command"));
}

// One table row can name several chips joined by "/": a row "A/B" becomes the two names "A" and
// "B", each completed by itself.
QStringList chip_names() {
    QStringList names;
    for (const QString& row : chip_table::chip_names())
        names += row.split(QLatin1Char('/'));
    return names;
}

QStringList dram_types() {
    return kDramTypes + QStringList{QStringLiteral("ALL")};
}

enum class ValueKind { Chip, Choices, Folder, File };

// Chooses how a value is completed, by option name first and then by the value's form: "en|zh" is
// Choices, "DIR" is Folder, and whatever is left, such as "OUT", is File. Callers test for an
// empty value beforehand, since a flag would otherwise end up as File too.
ValueKind kind_of(const Option& option) {
    if (option.name == QLatin1String("--chip"))
        return ValueKind::Chip;
    if (option.name == QLatin1String("--type") || option.value.contains(QLatin1Char('|')))
        return ValueKind::Choices;
    if (option.value == QLatin1String("DIR"))
        return ValueKind::Folder;
    return ValueKind::File;
}

// For --type the names come from the engine's table whatever the help prints. Other values are
// split at "|", so "en|zh" gives "en" and "zh", and a value without a bar gives itself as the only
// choice.
QStringList choices_of(const Option& option) {
    if (option.name == QLatin1String("--type"))
        return dram_types();
    return option.value.split(QLatin1Char('|'));
}

// Gives both spellings as separate words, "-o --output", to go into the space-separated option
// list of the bash completion.
QString names_of(const Option& option) {
    return option.short_name.isEmpty() ? option.name
                                       : option.short_name + QLatin1Char(' ') + option.name;
}

// `case $prev in` branches completing each option's value.
QString bash_values(const QList<Option>& options, const QString& indent) {
    QString text;
    for (const Option& option : options) {
        // A flag takes no value, so it gets no branch and the word after it is completed like any
        // other.
        if (option.value.isEmpty())
            continue;
        QString pattern = option.short_name.isEmpty()
                              ? option.name
                              : option.short_name + QStringLiteral(" | ") + option.name;
        QString action;
        switch (kind_of(option)) {
        case ValueKind::Chip:
            action = QStringLiteral("_zdk_chips");
            break;
        case ValueKind::Choices:
            action = QStringLiteral("COMPREPLY=($(compgen -W \"%1\" -- \"$cur\"))")
                         .arg(choices_of(option).join(QLatin1Char(' ')));
            break;
        case ValueKind::Folder:
            action = QStringLiteral("COMPREPLY=($(compgen -d -- \"$cur\"))");
            break;
        case ValueKind::File:
            action = QStringLiteral("COMPREPLY=($(compgen -f -- \"$cur\"))");
            break;
        }
        // One branch reads `-o | --output) COMPREPLY=(...); return ;;`. The return leaves before a
        // command's `options=` line, so option names are not offered where a value belongs.
        text += QStringLiteral("%1%2) %3; return ;;\n").arg(indent, pattern, action);
    }
    return text;
}

// Builds one _arguments specification. "-o, --output <OUT>" with the summary "Write here" gives
// '(-o --output)'{-o,--output}'[Write here]:OUT:_files': the braces expand to one specification
// per spelling, and the parentheses stop zsh offering either once one is used. For "--lang
// <en|zh>" the action is ":lang:(en zh)"; a flag has none.
QString zsh_descriptor(const Option& option) {
    QString action;
    if (!option.value.isEmpty()) {
        QString how;
        switch (kind_of(option)) {
        case ValueKind::Chip:
            how = QStringLiteral("_zdk_chips");
            break;
        case ValueKind::Choices:
            how = QStringLiteral("(%1)").arg(choices_of(option).join(QLatin1Char(' ')));
            break;
        case ValueKind::Folder:
            how = QStringLiteral("_directories");
            break;
        case ValueKind::File:
            how = QStringLiteral("_files");
            break;
        }
        // The value's name, or for a list of choices the option's.
        const QString label =
            option.value.contains(QLatin1Char('|')) ? option.name.mid(2) : option.value;
        action = QStringLiteral(":%1:%2").arg(label, how);
    }
    // The several-argument form of arg() fills all places in one pass, so a "%1" inside a summary
    // is kept as text.
    if (option.short_name.isEmpty())
        return QStringLiteral("'%1[%2]%3'").arg(option.name, option.summary, action);
    return QStringLiteral("'(%1 %2)'{%1,%2}'[%3]%4'")
        .arg(option.short_name, option.name, option.summary, action);
}

QString read_template(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

// The count is compared in UTF-8 bytes, not characters. QFile buffers its output, so a full disk
// may show only at flush(), which is why that result is checked as well.
void write_file(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.toUtf8()) != text.toUtf8().size() || !file.flush())
        fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
}

} // namespace

// Runs zdk, merges the options, builds the shell text and fills both templates before it touches
// the output folder. A failure in the help or the templates therefore leaves earlier output as it
// was.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        fail(QStringLiteral("usage: ze_zdk_completions ZDK TEMPLATE_DIR OUT_DIR"));
    const QString zdk = arguments.at(1);
    const QDir templates(arguments.at(2));
    const QDir out(arguments.at(3));

    QStringList commands;
    QList<Option> global;
    read_overview(help_of(zdk, {}), &commands, &global);
    QList<CommandOptions> each;
    // The union of all commands' --format choices in the order first seen: "text|json" and then
    // "json|csv" give text, json, csv.
    QStringList formats;
    for (const QString& command : commands) {
        each.append({command, options_in(help_of(zdk, {command}))});
        if (each.last().options.isEmpty())
            fail(QStringLiteral("zdk help %1 lists no option").arg(command));
        for (const Option& option : each.last().options) {
            if (option.name == QLatin1String("--format")) {
                for (const QString& format : choices_of(option)) {
                    if (!formats.contains(format))
                        formats.append(format);
                }
            }
        }
    }
    // Before the command, --format takes any command's formats; the usage line names the value
    // F, as it stands for all of them.
    for (Option& option : global) {
        if (option.name == QLatin1String("--format")) {
            option.value = formats.join(QLatin1Char('|'));
            option.summary = QStringLiteral("Result as ") + formats.join(QStringLiteral(", "));
        }
        // The first command that has the same option with a summary supplies it. The --format
        // summary set above is not empty, so it is not replaced.
        for (const CommandOptions& command : each) {
            for (const Option& known : command.options) {
                if (known.name == option.name && option.summary.isEmpty())
                    option.summary = known.summary;
            }
        }
    }

    QString global_valued;
    QStringList global_names;
    QString zsh_global;
    for (const Option& option : global) {
        global_names.append(option.name);
        // Joined with " | ", the form of alternatives in a shell `case` pattern; flags are left
        // out because no value follows them.
        if (!option.value.isEmpty())
            global_valued +=
                (global_valued.isEmpty() ? QString() : QStringLiteral(" | ")) + option.name;
        // Each line ends in a backslash, the last one too, so the template line after the marker
        // continues the same shell command.
        zsh_global += QStringLiteral("  %1 \\\n").arg(zsh_descriptor(option));
    }
    QString bash_commands;
    QString zsh_commands;
    for (const CommandOptions& command : each) {
        QStringList names;
        QStringList descriptors;
        for (const Option& option : command.options) {
            names.append(names_of(option));
            descriptors.append(zsh_descriptor(option));
        }
        bash_commands +=
            QStringLiteral("        %1)\n            case $prev in\n%2            esac\n"
                           "            options=\"%3\" ;;\n")
                .arg(command.name, bash_values(command.options, QStringLiteral("                ")),
                     names.join(QLatin1Char(' ')));
        zsh_commands += QStringLiteral("  %1) _arguments \\\n    %2 \\\n    '*:file:_files' ;;\n")
                            .arg(command.name, descriptors.join(QStringLiteral(" \\\n    ")));
    }

    const QString chips = chip_names().join(QLatin1Char(' '));
    const QString types = dram_types().join(QLatin1Char(' '));
    QString bash = read_template(templates.filePath(QStringLiteral("zdk.bash-completion.in")));
    // Markers given here with a line end must stand last on their line, as the generated text
    // brings its own line ends. A space after such a marker would leave it unfilled, and the
    // marker check below would stop the program.
    bash.replace(QStringLiteral("@COMMANDS@"), commands.join(QLatin1Char(' ')))
        .replace(QStringLiteral("@CHIPS@"), chips)
        .replace(QStringLiteral("@GLOBAL_VALUED@"), global_valued)
        .replace(QStringLiteral("@GLOBAL_OPTIONS@"), global_names.join(QLatin1Char(' ')))
        .replace(QStringLiteral("@GLOBAL_VALUES@\n"),
                 bash_values(global, QStringLiteral("                ")))
        .replace(QStringLiteral("@COMMAND_CASES@\n"), bash_commands);
    QString zsh = read_template(templates.filePath(QStringLiteral("zdk.zsh-completion.in")));
    zsh.replace(QStringLiteral("@COMMANDS@"), commands.join(QLatin1Char(' ')))
        .replace(QStringLiteral("@CHIPS@"), chips)
        .replace(QStringLiteral("@TYPES@"), types)
        .replace(QStringLiteral("@GLOBAL_OPTIONS@\n"), zsh_global)
        .replace(QStringLiteral("@COMMAND_CASES@\n"), zsh_commands);
    static const QRegularExpression marker(QStringLiteral("@[A-Z_]+@"));
    if (bash.contains(marker) || zsh.contains(marker))
        fail(QStringLiteral("a template holds a marker this program does not fill"));
    // mkpath(".") makes the output folder itself with any missing parents, and succeeds when it
    // already exists.
    if (!out.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("%1 cannot be made").arg(out.path()));
    write_file(out.filePath(QStringLiteral("zdk")), bash);
    write_file(out.filePath(QStringLiteral("_zdk")), zsh);
    return 0;
}
