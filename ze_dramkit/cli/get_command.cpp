/*
 * Looks up the named parameters in an opened image and prints their values as plain lines or as
 * JSON. Both forms are built in one pass and printed only once every name has been found, so an
 * unknown name ends the run without a partial list.
 */
#include "get_command.h"

#include "exit_error.h"
#include "image_access.h"
#include "output.h"

#include <QJsonArray>
#include <QJsonObject>

GetCommand::GetCommand()
    : Command(QStringLiteral("get"), QStringLiteral("FILE NAME..."),
              QStringLiteral("The values of the named parameters, one a line."), false) {}

void GetCommand::add_options(QCommandLineParser& parser) {
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("DDR bin or loader; - for standard input."));
    parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("Parameter names."),
                                 QStringLiteral("NAME..."));
}

int GetCommand::run(const QCommandLineParser& parser) {
    // At least two arguments are asked for, so one or more names remain once FILE is taken off.
    QStringList arguments = positionals(parser, 2);
    const QString shown = arguments.takeFirst();
    const ChosenChip chip = chip_for(parser, shown);
    const OpenedImage image = open_or_exit(input_path(shown), chip.name, shown);
    QString text;
    QJsonArray values;
    // Follows the command line's order, and a name given twice is answered twice. With names A and
    // B where B is missing, the value of A is not printed either.
    for (const QString& name : arguments) {
        if (!image.params.contains(name))
            throw bad_input(QStringLiteral("%1: no parameter %2").arg(shown, name));
        text += image.params.value(name);
        text += QLatin1Char('\n');
        values.append(QJsonObject{{QStringLiteral("name"), name},
                                  {QStringLiteral("value"), image.params.value(name)}});
    }
    if (json())
        print_json(shown, image, chip.name, {{QStringLiteral("values"), values}});
    else
        output::write(text);
    return exit_status::kOk;
}
