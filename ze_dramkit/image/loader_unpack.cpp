/*
 * Has ldrjoin split a loader into the work folder and turns its printed listing into a component
 * record. Refusals come before the run, and the listed components are checked before the record is
 * used further. The record is then completed with the loader's path and with pack options rebuilt
 * from the header, both of which a later pack reads back.
 */
#include "core/console_trace.h"
#include "core/tool_runner.h"
#include "image/modify_ddr_bin.h"
#include "image/pack_options.h"
#include "image/regular_file.h"
#include "image/unpack_listing.h"
#include "image/work_dir.h"
#include "image/work_dir_guard.h"

namespace {

// A failure found in the listing or the header is about the loader: it names the loader.
Failure unpack_failed(Failure failure, const QString& loader_path) {
    // A failure that already names a file, such as a stray component, keeps that name.
    if (failure.subject.isEmpty())
        failure.subject = loader_path;
    trace_line(QStringLiteral("ldrjoin unpack error"));
    trace_line(failure.describe());
    return failure;
}

// What the unpack needs before the tool may write: a regular loader file outside output/,
// which the unpack fills, and output/ itself a folder of ours without links in it.
std::optional<Failure> refuse_before_unpack(const QString& loader_path) {
    if (std::optional<Failure> refused = regular_file::refuse_special(loader_path))
        return refused;
    if (std::optional<Failure> unusable = work_dir::prepare())
        return unusable;
    // Tested before the links are removed, so a loader lying in the work folder is refused before
    // that clearing starts.
    if (work_dir::holds(loader_path))
        return Failure{Failure::Kind::LoaderInWorkDir, loader_path, QString()};
    return work_dir::remove_links();
}

} // namespace

Outcome<LoaderRecord> modify_ddr_bin::loader_unpack(const QString& loader_path,
                                                    const QString& chip_name) {
    if (std::optional<Failure> refused = refuse_before_unpack(loader_path))
        return unpack_failed(*refused, loader_path);
    const QString tool = work_dir::tool_path(QStringLiteral("ldrjoin"));
    // Comes before the run, since a file without execute permission cannot be started.
    work_dir::make_tool_executable(tool);
    const ToolRun run = run_tool(tool, {QStringLiteral("unpack"), QStringLiteral("-i"), loader_path,
                                        QStringLiteral("-o"), work_dir::dir()});
    if (!run.succeeded())
        return unpack_failed(run.failure(), loader_path);

    Outcome<LoaderRecord> record = parse_unpack_listing(run.output);
    if (!record.ok())
        return unpack_failed(record.failure(), loader_path);
    if (std::optional<Failure> stray = check_unpacked_components(record.value()))
        return unpack_failed(*stray, loader_path);
    // loader_pack derives its target from this entry. Being inserted after the parse, it also
    // replaces a value the listing may have given under the same key.
    record.value().insert(loader_key::kFilePath, loader_path);

    const Outcome<LoaderHeader> read = get_loader_param(loader_path);
    if (!read.ok())
        return unpack_failed(read.failure(), loader_path);
    const LoaderHeader* header = &read.value();
    trace_line(QStringLiteral("uiTag:  ") + header->uiTag);
    trace_line(QStringLiteral("ussize:  ") + header->ussize);
    trace_line(QStringLiteral("dwVersion:  ") + header->dwVersion);
    trace_line(QStringLiteral("emSupportChip:  ") + header->emSupportChip);
    trace_line(QStringLiteral("ucRc4Flag:  ") + header->ucRc4Flag);

    // The chip name is fixed into the text here: a name starting with "ZU" gives "-c -ZU" and the
    // chip code, while "NULL" gives "-c -ZE". Choosing another chip later does not alter the
    // record.
    record.value().insert(loader_key::kPackParams,
                          pack_options::pack_parameter_string(*header, chip_name));
    return record;
}
