#include "apply_command.h"

#include "edit_run.h"
#include "engine_failure.h"
#include "output.h"

#include <QFileInfo>

ApplyCommand::ApplyCommand()
    : Command(QStringLiteral("apply"),
              QStringLiteral("FILE PARAMS.txt [-o OUT | --in-place] [--force] [--chip C]"),
              QStringLiteral("Carries a saved set (zdk export) over to another image: the names "
                             "both have are set, the others listed."),
              true) {}

void ApplyCommand::add_options(QCommandLineParser& parser) {
    writer_.add_options(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("DDR bin or loader."));
    parser.addPositionalArgument(QStringLiteral("PARAMS.txt"),
                                 QStringLiteral("name=value lines, as zdk export writes them."));
}

int ApplyCommand::run(const QCommandLineParser& parser) {
    const QStringList arguments = positionals(parser, 2, 2);
    writer_.read_options(parser);
    const QString path = arguments.at(0);
    const QString params_path = arguments.at(1);
    const QFileInfo params_info(params_path);
    if (!params_info.exists())
        throw engine_failure::exit_error(Failure{Failure::Kind::NotFound, params_path, QString()});
    if (!params_info.isFile()) {
        throw engine_failure::exit_error(
            Failure{Failure::Kind::NotRegularFile, params_path, QString()});
    }
    const DdrParamSet saved = modify_ddr_bin::read_param_file(params_path);
    if (saved.isEmpty())
        throw bad_input(QStringLiteral("%1: no name=value lines in it").arg(params_path));

    const EditRun edit(chip_option(parser), path);
    const std::unique_ptr<TargetLock> lock = writer_.lock_input(path);
    const OpenedImage image = open_or_exit(path, edit.chip());
    QList<EditRun::Edit> edits;
    QStringList left_out;
    for (const DdrParamSet::Entry& entry : saved.entries()) {
        if (image.params.contains(entry.first))
            edits.append(entry);
        else
            left_out.append(entry.first);
    }
    edit.store(image, edits, writer_);
    for (const QString& name : left_out)
        output::write(QStringLiteral("not in %1: %2\n").arg(path, name));
    return exit_status::kOk;
}
