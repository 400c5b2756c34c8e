#pragma once

#include "core/failure.h"
#include "image/loader_header.h"
#include "image/ordered_text_map.h"
#include "params/csv_table.h"

#include <QString>
#include <optional>

// The DDR parameter set: parameter name to value, in the order of the dump file.
using DdrParamSet = OrderedTextMap;

// The loader component record: pack parameter string and component paths, "null" until known.
using LoaderRecord = OrderedTextMap;

namespace loader_key {
inline const QString kPackParams = QStringLiteral("loader_pack_params");
inline const QString k471 = QStringLiteral("loader_471");
inline const QString k472 = QStringLiteral("loader_472");
inline const QString k473_1 = QStringLiteral("loader_473_1");
inline const QString k473_2 = QStringLiteral("loader_473_2");
inline const QString k473_3 = QStringLiteral("loader_473_3");
inline const QString kFlashData = QStringLiteral("loader_FlashData_path");
inline const QString kFlashBoot = QStringLiteral("loader_FlashBoot_path");
inline const QString kFilePath = QStringLiteral("loader_file_path");
} // namespace loader_key

// What a dump gave: the set (empty when nothing was obtained), the chip name check code,
// and, when the DDR-bin tool could not be run at all, its path in `unrunnable_tool`.
struct DdrDump {
    DdrParamSet params;
    int check_code = 0;
    QString unrunnable_tool;
};

// The outcome of a write (DDR bin or loader): the path written, or why nothing was.
struct WriteOutcome {
    QString path;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Stateless operations on DDR bins, loader images and description tables. Nothing here
// touches a widget or shows a message: failures come back in the results.
class modify_ddr_bin {
public:
    // DDR parameter set (the DDR-bin tool's dump and apply, the change report).
    static int check_chip_name(const QString& chip_name, const QString& ddr_bin_file_path);
    static DdrDump get_ddr_params(const QString& ddr_bin_file_path,
                                  const QString& chip_name = QStringLiteral("NULL"));
    static WriteOutcome update_ddr_bin(const DdrParamSet& res_dict, const QString& ddr_bin_path,
                                       bool ddr_bin_path_rename = true);
    static QString cpmpare_ddr_param();
    // The reading rule of both parameter text files: "name=value" lines, nothing trimmed, a
    // repeated name in its first place with its last value; a missing file gives no entries.
    static DdrParamSet parse_param_text(const QString& text);
    static DdrParamSet read_param_file(const QString& path);
    // The file a generation writes beside its input: "x.bin" gives "x_new.bin".
    static QString output_path(const QString& path);

    // Loader image header.
    static bool check_if_loadr_file(const QString& path);
    // No header when the file is too short for it; `failure` then says why.
    static std::optional<LoaderHeader> get_loader_param(const QString& path,
                                                        QString* failure = nullptr);

    // Loader unpack and repack through the boot-image tool. The unpack refuses a loader that
    // is no regular file or lies inside output/, and a listing naming files outside it.
    static Outcome<LoaderRecord> loader_unpack(const QString& loader_path,
                                               const QString& chip_name = QStringLiteral("NULL"));
    static WriteOutcome loader_pack(const LoaderRecord& record, bool rename = true);

    // Description tables; missing file: console line and no table.
    static std::optional<CsvTable> get_cfg_file(const QString& file_path);
};
