#pragma once

#include "image/opened_image.h"

#include <QString>
#include <optional>

// The editor window's state fields, which its roads read and replace: the chip and language
// the start window chose, the paths of the file open and the loader's component record.
struct EditorFields {
    QString chip_name;
    QString ddr_bin_file_path;
    QString loader_file_path;
    QString loader_pack_extra;
    QString language;
    // Empty until the first unpack; no record at all after an unpack that failed.
    std::optional<LoaderRecord> loader_params_dict;
};
