#pragma once

#include "core/failure.h"
#include "image/loader_header.h"
#include "image/ordered_text_map.h"
#include "params/csv_table.h"

#include <QString>
#include <QStringList>
#include <functional>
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

// What a dump gave: the set, never empty, and the chip name check code, made whatever the
// dump did. A tool that failed, or a dump without parameters, gives no dump.
struct DdrDump {
    DdrParamSet params;
    int check_code = 0;
};

// Whether a new file is read back before it replaces anything. Waived only on the user's
// explicit word, for a maker's tool that rewrites a value in a form the tables do not equate.
enum class ReadBack { Required, Waived };

// What a write checks before its new file replaces the target: the read-back, and the
// caller's own last test, made just before the rename (that nobody changed the input).
struct WriteChecks {
    ReadBack read_back = ReadBack::Required;
    std::function<std::optional<Failure>()> before_commit;
    // The values the write was asked for, which the fresh dump must hold; without them a DDR
    // bin's write compares with the set it was given, a pack with the parameter apply file.
    std::optional<DdrParamSet> asked;
};

// Stateless operations on DDR bins, loader images and description tables. Nothing here
// touches a widget or shows a message: failures come back in the results.
class modify_ddr_bin {
public:
    // DDR parameter set (the DDR-bin tool's dump and apply, the change report).
    static int check_chip_name(const QString& chip_name, const QString& ddr_bin_file_path);
    static Outcome<DdrDump> get_ddr_params(const QString& ddr_bin_file_path,
                                           const QString& chip_name = QStringLiteral("NULL"));
    // The path written, or why nothing of the user's was changed. The tool writes into a
    // temporary file beside the target, which replaces the target once a fresh dump of it
    // holds every value of the apply file.
    static Outcome<QString> update_ddr_bin(const DdrParamSet& res_dict, const QString& ddr_bin_path,
                                           bool ddr_bin_path_rename = true,
                                           const WriteChecks& checks = {});
    // The change report of the dump file against the apply file.
    static QString cpmpare_ddr_param();
    // The same report made from what the caller holds: the parameters as dumped and as
    // written. A name of `before` that `after` lacks is reported with an empty value; a name
    // only `after` has is not reported.
    static QString change_report(const DdrParamSet& before, const DdrParamSet& after);
    // The reading rule of both parameter text files: "name=value" lines, nothing trimmed, a
    // repeated name in its first place with its last value; a missing file gives no entries.
    static DdrParamSet parse_param_text(const QString& text);
    static DdrParamSet read_param_file(const QString& path);
    // The file a generation writes beside its input: "x.bin" gives "x_new.bin".
    static QString output_path(const QString& path);

    // Loader image header.
    static bool check_if_loadr_file(const QString& path);
    // ReadFailed when the file cannot be read or is too short for the header.
    static Outcome<LoaderHeader> get_loader_param(const QString& path);

    // Loader unpack and repack through the boot-image tool. The unpack refuses a loader that
    // is no regular file or lies inside output/, and a listing naming files outside it.
    static Outcome<LoaderRecord> loader_unpack(const QString& loader_path,
                                               const QString& chip_name = QStringLiteral("NULL"));
    // Packs into a temporary file beside the target, replacing the target once the new
    // loader's 471 component holds every value of the apply file.
    static Outcome<QString> loader_pack(const LoaderRecord& record, bool rename = true,
                                        const WriteChecks& checks = {});
    // The file names of the unpacked components that a pack leaves out: it carries the 471,
    // 472, flash-data and flash-boot components only.
    static QStringList components_left_out(const LoaderRecord& record);

    // Description tables; missing file: console line and no table.
    static std::optional<CsvTable> get_cfg_file(const QString& file_path);
};
