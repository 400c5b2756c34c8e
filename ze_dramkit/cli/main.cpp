#include "apply_command.h"
#include "carry_command.h"
#include "diff_command.h"
#include "exit_error.h"
#include "export_command.h"
#include "get_command.h"
#include "image/ddr_param_file.h"
#include "info_command.h"
#include "output.h"
#include "set_command.h"
#include "show_command.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace {

// The options every command takes; given before the command, they are passed on to it.
const QStringList kGlobalFlags = {QStringLiteral("--verbose"), QStringLiteral("--quiet")};
// These take a value, either as the next argument or after an equals sign, so the loop in main
// treats them apart from the flags.
const QStringList kGlobalOptions = {QStringLiteral("--resources"), QStringLiteral("--format"),
                                    QStringLiteral("--chip")};

QString overview(const std::vector<std::unique_ptr<Command>>& commands) {
    QString text = QStringLiteral("Usage: zdk [--verbose] [--quiet] [--resources DIR] "
                                  "[--format F] [--chip C] COMMAND [options] ARGUMENTS\n\n"
                                  "Reads, compares and changes the DRAM parameters of DDR bins "
                                  "and loader images.\n\nCommands:\n");
    for (const auto& command : commands)
        text +=
            QStringLiteral("  %1  %2\n").arg(command->name().leftJustified(7), command->summary());
    text += QStringLiteral("  %1  %2\n")
                .arg(QStringLiteral("help").leftJustified(7),
                     QStringLiteral("This overview, or with a COMMAND its options."));
    text += QStringLiteral("\nzdk help COMMAND (or zdk COMMAND --help) describes each command; "
                           "zdk --version (or -V) gives the version.\n");
    return text;
}

// The arguments as the system gave them: bytes that are not UTF-8 are kept as U+DC80..U+DCFF,
// so that a file name round-trips to the very bytes it was given as. Windows gives them in
// UTF-16, which Qt takes as they are; its narrow argv has only the ANSI code page's characters.
QStringList arguments_of(int argc, char* argv[]) {
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return QCoreApplication::arguments().mid(1);
#else
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(ddr_param_file::param_text(QByteArray(argv[i])));
    return arguments;
#endif
}

bool asks_json(const QStringList& arguments) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--format"));
    return arguments.contains(QStringLiteral("--format=json")) ||
           (at >= 0 && arguments.value(at + 1) == QLatin1String("json"));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zdk"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZE_VERSION));

    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(std::make_unique<InfoCommand>());
    commands.push_back(std::make_unique<ShowCommand>());
    commands.push_back(std::make_unique<GetCommand>());
    commands.push_back(std::make_unique<SetCommand>());
    commands.push_back(std::make_unique<DiffCommand>());
    commands.push_back(std::make_unique<ExportCommand>());
    commands.push_back(std::make_unique<ApplyCommand>());
    commands.push_back(std::make_unique<CarryCommand>());
    const auto find = [&commands](const QString& name) -> Command* {
        for (const auto& command : commands) {
            if (command->name() == name)
                return command.get();
        }
        return nullptr;
    };

    QStringList arguments = arguments_of(argc, argv);
    QStringList global;
    while (!arguments.isEmpty()) {
        const QString first = arguments.first();
        if (kGlobalFlags.contains(first)) {
            global.append(arguments.takeFirst());
        } else if (kGlobalOptions.contains(first) && arguments.size() > 1) {
            global.append(arguments.takeFirst());
            global.append(arguments.takeFirst());
        } else if (first.contains(QLatin1Char('=')) &&
                   kGlobalOptions.contains(first.section(QLatin1Char('='), 0, 0))) {
            global.append(arguments.takeFirst());
        } else {
            break;
        }
    }
    const QString first = arguments.value(0);
    if (first == QLatin1String("--version") || first == QLatin1String("-V")) {
        output::write(QStringLiteral("zdk %1\n").arg(QCoreApplication::applicationVersion()));
        return exit_status::kOk;
    }
    if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
        (first == QLatin1String("help") && arguments.size() == 1)) {
        output::write(overview(commands));
        return exit_status::kOk;
    }
    if (first == QLatin1String("help")) {
        if (Command* command = find(arguments.at(1))) {
            output::write(command->help_text());
            return exit_status::kOk;
        }
    } else if (Command* command = find(first)) {
        return command->execute(arguments.mid(1) + global);
    }
    const QString asked = first == QLatin1String("help") ? arguments.at(1) : first;
    QString problem = QStringLiteral("unknown command %1").arg(asked);
    if (asked.isEmpty())
        problem = QStringLiteral("no command given");
    else if (kGlobalOptions.contains(asked) && arguments.size() == 1)
        problem = QStringLiteral("option %1 needs a value").arg(asked);
    else if (asked.startsWith(QLatin1Char('-')))
        problem = QStringLiteral("unknown option %1").arg(asked);
    // A script that asked for JSON gets the refusal as JSON and nothing else.
    if (asks_json(global + arguments)) {
        const QJsonObject object{{QStringLiteral("error"), problem},
                                 {QStringLiteral("file"), QJsonValue()},
                                 {QStringLiteral("exit"), exit_status::kBadInput}};
        output::write_error_bytes(QJsonDocument(object).toJson(QJsonDocument::Compact));
        return exit_status::kBadInput;
    }
    output::write_error(QStringLiteral("zdk: %1\n").arg(problem) + overview(commands));
    return exit_status::kBadInput;
}
