#pragma once

#include "image/loader_header.h"
#include "image/modify_ddr_bin.h"
#include "image/param_text.h"

#include <QString>
#include <optional>

// A DDR bin or a loader image whose parameters have been dumped in the run's work directory.
// A loader goes the window's loader road: unpacked, its 471 component dumped.
struct OpenedImage {
    QString path;     // as the caller gave it
    ParamText params; // the dump as read
    QString ddr_bin;  // the file dumped: `path`, or the loader's 471 component
    std::optional<LoaderRecord> record;
    std::optional<LoaderHeader> header;

    bool is_loader() const { return record.has_value(); }
};

// The chip for a file: `given` when not empty, else the first chip table row, in table order,
// that the chip name check accepts for the path; "Other" when no other row does.
QString chip_for_path(const QString& given, const QString& path);
// True when a chip table row other than "Other" is accepted for the path.
bool path_names_chip(const QString& path);

// Refuses what is not a regular, readable file, then dumps it. `chip` chooses the family
// prefix of a loader's pack options. Throws ExitError.
OpenedImage open_image(const QString& path, const QString& chip);
