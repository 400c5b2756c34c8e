#include "core/console_trace.h"
#include "core/tool_runner.h"
#include "image/modify_ddr_bin.h"
#include "image/pack_options.h"
#include "image/unpack_listing.h"
#include "image/work_dir.h"

namespace {

std::nullopt_t unpack_failed(const QString& reason) {
    trace_line(QStringLiteral("ldrjoin unpack error"));
    trace_line(reason);
    return std::nullopt;
}

} // namespace

std::optional<LoaderRecord> modify_ddr_bin::loader_unpack(const QString& loader_path,
                                                          const QString& chip_name) {
    work_dir::ensure();
    const QString tool = work_dir::tool_path(QStringLiteral("ldrjoin"));
    work_dir::make_tool_executable(tool);
    const ToolRun run = run_tool(tool, {QStringLiteral("unpack"), QStringLiteral("-i"), loader_path,
                                        QStringLiteral("-o"), work_dir::dir()});
    if (!run.succeeded())
        return unpack_failed(run.failure_reason());

    QString failure;
    std::optional<LoaderRecord> record = parse_unpack_listing(run.output, &failure);
    if (!record)
        return unpack_failed(failure);
    record->insert(loader_key::kFilePath, loader_path);

    const std::optional<LoaderHeader> header = get_loader_param(loader_path, &failure);
    if (!header)
        return unpack_failed(failure);
    trace_line(QStringLiteral("uiTag:  ") + header->uiTag);
    trace_line(QStringLiteral("ussize:  ") + header->ussize);
    trace_line(QStringLiteral("dwVersion:  ") + header->dwVersion);
    trace_line(QStringLiteral("emSupportChip:  ") + header->emSupportChip);
    trace_line(QStringLiteral("ucRc4Flag:  ") + header->ucRc4Flag);

    record->insert(loader_key::kPackParams,
                   pack_options::pack_parameter_string(*header, chip_name));
    return record;
}
