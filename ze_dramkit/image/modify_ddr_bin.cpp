#include "image/modify_ddr_bin.h"

#include "core/console_trace.h"
#include "params/description_table_file.h"

// The operations of modify_ddr_bin are defined beside the work they do: ddr_params.cpp (dump,
// apply, change report), ddr_param_file.cpp (the reading rule), loader_header.cpp,
// loader_unpack.cpp and loader_pack.cpp. The description table read is the parameter
// directory's own; the class only hands its cells over.
std::optional<CsvTable> modify_ddr_bin::get_cfg_file(const QString& file_path) {
    Outcome<CsvTable> table = read_description_table(file_path);
    if (table.ok())
        return std::move(table.value());
    // A missing file has written its own line.
    if (table.failure().kind != Failure::Kind::TableMissing) {
        trace_line(QStringLiteral("get_cfg_file error, ") + table.failure().describe());
        trace_line(QString());
    }
    return std::nullopt;
}
