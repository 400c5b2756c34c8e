#pragma once

#include "core/failure.h"
#include "image/modify_ddr_bin.h"
#include "image/work_dir.h"

#include <QString>
#include <optional>

// A loader component record with every entry "null", in record order.
LoaderRecord new_loader_record();

// Reads the boot-image tool's unpack listing into a new record: the component paths from its
// "file=" lines and the flash-data and flash-boot components found among them. BadListing when
// the listing reports an "Error", is too short for its layout, or names no file where it must
// or a name that is no plain file name ("/", "..", a control character). The paths lie in
// `dir`, the folder the tool unpacked into.
Outcome<LoaderRecord> parse_unpack_listing(const QString& listing,
                                           const QString& dir = work_dir::dir());

// After the unpack, and again before a pack: every component the record names must be a
// regular file of its own directly in `dir`, not a link or anything else.
std::optional<Failure> check_unpacked_components(const LoaderRecord& record,
                                                 const QString& dir = work_dir::dir());
