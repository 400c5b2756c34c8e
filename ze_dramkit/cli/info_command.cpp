#include "info_command.h"

#include "exit_error.h"
#include "image/work_dir.h"
#include "image_access.h"
#include "output.h"
#include "run_session.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Stands for a component without a file. It is also the default for a key the record lacks, so
// both cases are reported alike.
const QString kNull = QStringLiteral("null");

// Components lie in the run's private work directory; only their names mean anything after.
QString component_name(const QString& path) {
    // The slash keeps a sibling folder from matching: with the folder /tmp/w, /tmp/w/a.bin becomes
    // a.bin while /tmp/w2/a.bin stays whole.
    const QString prefix = work_dir::dir() + QLatin1Char('/');
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

} // namespace

InfoCommand::InfoCommand()
    : Command(QStringLiteral("info"), QStringLiteral("FILE [--chip C]"),
              QStringLiteral("The kind of image and the chip zdk takes for it, and why; for a "
                             "loader its header fields, pack options and components."),
              true) {}

void InfoCommand::add_options(QCommandLineParser& parser) {
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("DDR bin or loader; - for standard input."));
}

int InfoCommand::run(const QCommandLineParser& parser) {
    const QString shown = positionals(parser, 1, 1).first();
    // The chip gives the family prefix of the pack options.
    const ChosenChip chip = chip_for(parser, shown);
    const OpenedImage image = open_or_exit(input_path(shown), chip.name, shown);
    check_loader_chip(image, chip);

    QString text =
        QStringLiteral("file: %1\nkind: %2\nchip: %3 (%4)\nparameters: %5\n")
            .arg(shown, image.is_loader() ? QStringLiteral("loader") : QStringLiteral("DDR bin"),
                 chip.name, chip.reason)
            .arg(image.params.size());
    QJsonObject result{{QStringLiteral("chip_reason"), chip.reason},
                       {QStringLiteral("parameters"), image.params.size()}};
    // Which image this is and which programs read and write it, for a build log to record.
    QFile bytes(image.path);
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    if (!bytes.open(QIODevice::ReadOnly) || !sha256.addData(&bytes))
        throw ExitError{exit_status::kToolFailure,
                        QStringLiteral("%1: cannot be read: %2").arg(shown, bytes.errorString())};
    const QString checksum = QString::fromLatin1(sha256.result().toHex());
    text += QStringLiteral("sha256: %1\n").arg(checksum);
    result.insert(QStringLiteral("sha256"), checksum);
    QJsonObject tools;
    QStringList names{QStringLiteral("dramkit")};
    if (image.is_loader())
        names.append(QStringLiteral("ldrjoin"));
    for (const QString& name : names) {
        const RunSession::ToolInUse tool = session().tool_in_use(name);
        text += QStringLiteral("tool %1: %2 (%3)\n").arg(name, tool.path, tool.origin);
        tools.insert(name, QJsonObject{{QStringLiteral("path"), tool.path},
                                       {QStringLiteral("origin"), tool.origin}});
    }
    result.insert(QStringLiteral("tools"), tools);
    if (image.is_loader()) {
        const LoaderHeader& header = *image.header;
        const QList<QPair<QString, QString>> fields = {
            {QStringLiteral("uiTag"), header.uiTag},
            {QStringLiteral("ussize"), header.ussize},
            {QStringLiteral("dwVersion"), header.dwVersion},
            {QStringLiteral("dwMergeVersion"), header.dwMergeVersion},
            {QStringLiteral("emSupportChip"), header.emSupportChip},
            {QStringLiteral("ucSignFlag"), header.ucSignFlag},
            {QStringLiteral("ucRc4Flag"), header.ucRc4Flag},
            {QStringLiteral("471_dwDataDelay"), header.dataDelay471},
            {QStringLiteral("472_dwDataDelay"), header.dataDelay472},
            {QStringLiteral("pack options"), image.record->value(loader_key::kPackParams)},
        };
        QJsonObject header_fields;
        for (const auto& field : fields) {
            text += field.first + QStringLiteral(": ") + field.second + QLatin1Char('\n');
            header_fields.insert(field.first, field.second);
        }
        const QList<QPair<QString, QString>> components = {
            {QStringLiteral("471"), loader_key::k471},
            {QStringLiteral("472"), loader_key::k472},
            {QStringLiteral("473 first"), loader_key::k473_1},
            {QStringLiteral("473 second"), loader_key::k473_2},
            {QStringLiteral("473 third"), loader_key::k473_3},
            {QStringLiteral("flash data"), loader_key::kFlashData},
            {QStringLiteral("flash boot"), loader_key::kFlashBoot},
        };
        QJsonObject component_fields;
        for (const auto& component : components) {
            const QString value = image.record->value(component.second, kNull);
            component_fields.insert(
                component.first, value == kNull ? QJsonValue() : QJsonValue(component_name(value)));
            if (value != kNull)
                text += QStringLiteral("component %1: %2\n")
                            .arg(component.first, component_name(value));
        }
        result.insert(QStringLiteral("header"), header_fields);
        result.insert(QStringLiteral("components"), component_fields);
    }
    if (json())
        print_json(shown, image, chip.name, result);
    else
        output::write(text);
    return exit_status::kOk;
}
