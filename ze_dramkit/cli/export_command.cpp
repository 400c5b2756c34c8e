#include "export_command.h"

#include "engine_failure.h"
#include "image/ddr_param_file.h"
#include "image_access.h"
#include "output.h"

#include <QJsonArray>
#include <QJsonObject>

ExportCommand::ExportCommand()
    : Command(QStringLiteral("export"), QStringLiteral("FILE [-o PARAMS.txt]"),
              QStringLiteral("The parameter set as name=value lines, for zdk apply."), false) {}

void ExportCommand::add_options(QCommandLineParser& parser) {
    parser.addOption(output_);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("DDR bin or loader; - for standard input."));
}

int ExportCommand::run(const QCommandLineParser& parser) {
    const QString shown = positionals(parser, 1, 1).first();
    const QString target = parser.value(output_);
    if (parser.isSet(output_) && target.isEmpty())
        throw bad_input(QStringLiteral("-o: an empty file name"));
    if (parser.isSet(output_) && target != QLatin1String("-") && json())
        throw bad_input(QStringLiteral("-o writes name=value lines and --format json prints the "
                                       "set; give one of them"));
    const ChosenChip chip = chip_for(parser, shown);
    const OpenedImage image = open_or_exit(input_path(shown), chip.name, shown);
    if (json()) {
        QJsonArray params;
        for (const DdrParamSet::Entry& entry : image.params.entries())
            params.append(QJsonObject{{QStringLiteral("name"), entry.first},
                                      {QStringLiteral("value"), entry.second}});
        print_json(shown, image, chip.name, {{QStringLiteral("params"), params}});
        return exit_status::kOk;
    }
    const QString lines = ddr_param_file::export_text(image.params);
    if (!parser.isSet(output_) || target == QLatin1String("-")) {
        output::write(lines);
        return exit_status::kOk;
    }
    // Written as images are: beside its place, checked, then renamed over it, so a failed
    // export leaves the old file.
    if (const std::optional<Failure> failure =
            write_user_file(target, ddr_param_file::param_bytes(lines)))
        throw engine_failure::write_error(*failure, target);
    return exit_status::kOk;
}
