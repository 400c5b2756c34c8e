#pragma once

#include "image/modify_ddr_bin.h"
#include "image/work_dir.h"

#include <QString>
#include <optional>

// A loader component record with every entry "null", in record order.
LoaderRecord new_loader_record();

// Reads the boot-image tool's unpack listing into a new record: the component paths from its
// "file=" lines and the flash-data and flash-boot components found among them. No record when
// the listing reports an "Error", is too short for its layout or names no file where it must;
// `failure` then says which. The paths lie in `dir`, the folder the tool unpacked into.
std::optional<LoaderRecord> parse_unpack_listing(const QString& listing, QString* failure = nullptr,
                                                 const QString& dir = work_dir::kDir);
