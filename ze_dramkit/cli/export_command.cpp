#include "cli/export_command.h"

#include "cli/engine_failure.h"
#include "cli/opened_image.h"
#include "cli/output.h"

#include <QFileInfo>

#include "image/safe_file.h"

ExportCommand::ExportCommand()
    : Command(QStringLiteral("export"), QStringLiteral("FILE [-o PARAMS.txt]"),
              QStringLiteral("The parameter set as name=value lines, for zdk apply."), false) {}

void ExportCommand::add_options(QCommandLineParser& parser) {
    parser.addOption(output_);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("DDR bin or loader."));
}

int ExportCommand::run(const QCommandLineParser& parser) {
    const QString path = positionals(parser, 1, 1).first();
    const OpenedImage image = open_image(path, chip_for_path(QString(), path));
    const QString lines = output::param_lines(image.params);
    if (!parser.isSet(output_)) {
        output::write(lines);
        return exit_status::kOk;
    }
    // Written as images are: beside its place, checked, then renamed over it, so a failed
    // export leaves the old file.
    const QString target = parser.value(output_);
    const QFileInfo folder(QFileInfo(safe_file::resolved_target(target)).absolutePath());
    if (!folder.isDir()) {
        throw bad_input(QStringLiteral("%1: cannot be created: the folder %2 does not exist")
                            .arg(target, folder.filePath()));
    }
    if (const std::optional<Failure> failure = safe_file::replace_with(target, lines.toLocal8Bit()))
        throw engine_failure::write_error(*failure, target);
    return exit_status::kOk;
}
