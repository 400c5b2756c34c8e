#include "export_command.h"

#include "engine_failure.h"
#include "image_access.h"
#include "output.h"

#include <QSaveFile>

ExportCommand::ExportCommand()
    : Command(QStringLiteral("export"), QStringLiteral("FILE [-o PARAMS.txt]"),
              QStringLiteral("The parameter set as name=value lines, for zdk apply."), false) {}

void ExportCommand::add_options(QCommandLineParser& parser) {
    parser.addOption(output_);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("DDR bin or loader."));
}

int ExportCommand::run(const QCommandLineParser& parser) {
    const QString path = positionals(parser, 1, 1).first();
    const OpenedImage image = open_or_exit(path, chip_for_path(QString(), path));
    const QString lines = output::param_lines(image.params);
    if (!parser.isSet(output_)) {
        output::write(lines);
        return exit_status::kOk;
    }
    // Written beside its place and renamed over it, so a failed export leaves the old file.
    const QString target = parser.value(output_);
    if (const std::optional<Failure> refused = refuse_write_target(target))
        throw engine_failure::exit_error(*refused);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        throw bad_input(
            QStringLiteral("%1: cannot be created: %2").arg(target, file.errorString()));
    const QByteArray bytes = lines.toLocal8Bit();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        throw engine_failure::exit_error(
            Failure{Failure::Kind::WriteFailed, target, file.errorString()});
    }
    return exit_status::kOk;
}
