#include "get_command.h"

#include "exit_error.h"
#include "image_access.h"
#include "output.h"

GetCommand::GetCommand()
    : Command(QStringLiteral("get"), QStringLiteral("FILE NAME..."),
              QStringLiteral("The values of the named parameters, one a line."), false) {}

void GetCommand::add_options(QCommandLineParser& parser) {
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("DDR bin or loader."));
    parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("Parameter names."),
                                 QStringLiteral("NAME..."));
}

int GetCommand::run(const QCommandLineParser& parser) {
    QStringList arguments = positionals(parser, 2);
    const QString path = arguments.takeFirst();
    const OpenedImage image = open_or_exit(path, chip_for_path(QString(), path));
    QString text;
    for (const QString& name : arguments) {
        if (!image.params.contains(name))
            throw bad_input(QStringLiteral("%1: no parameter %2").arg(path, name));
        text += image.params.value(name);
        text += QLatin1Char('\n');
    }
    output::write(text);
    return exit_status::kOk;
}
