#include "apply_command.h"
#include "carry_command.h"
#include "diff_command.h"
#include "exit_error.h"
#include "export_command.h"
#include "get_command.h"
#include "info_command.h"
#include "output.h"
#include "set_command.h"
#include "show_command.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

QString overview(const std::vector<std::unique_ptr<Command>>& commands) {
    QString text = QStringLiteral("Usage: zdk COMMAND [options] ARGUMENTS\n\n"
                                  "Reads, compares and changes the DRAM parameters of DDR bins "
                                  "and loader images.\n\nCommands:\n");
    for (const auto& command : commands)
        text +=
            QStringLiteral("  %1  %2\n").arg(command->name().leftJustified(7), command->summary());
    text += QStringLiteral("\nzdk COMMAND --help describes each command; zdk --version gives "
                           "the version.\n");
    return text;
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

    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString first = arguments.value(0);
    if (first == QLatin1String("--version") || first == QLatin1String("-v")) {
        output::write(QStringLiteral("zdk %1\n").arg(QCoreApplication::applicationVersion()));
        return exit_status::kOk;
    }
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        output::write(overview(commands));
        return exit_status::kOk;
    }
    for (const auto& command : commands) {
        if (command->name() == first)
            return command->execute(arguments.mid(1));
    }
    const QString problem = first.isEmpty()
                                ? QStringLiteral("zdk: no command given\n")
                                : QStringLiteral("zdk: unknown command %1\n").arg(first);
    output::write_error(problem + overview(commands));
    return exit_status::kBadInput;
}
