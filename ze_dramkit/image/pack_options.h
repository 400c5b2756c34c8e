#pragma once

#include "image/loader_header.h"
#include "image/modify_ddr_bin.h"

#include <QString>
#include <QStringList>

// The options with which the boot-image tool packs a loader of the same kind again.
namespace pack_options {

// "ZE" or "ZU" when the chip name begins with it, else "ZE" (also for "Other" and "NULL").
QString family_prefix(const QString& chip_name);

// For example "-c -ZUABCD -v 1.2 -s 5 -r 0": zero data delays are left out, "-n" marks the
// tag "LDR ", and the RC4 flag is always given.
QString pack_parameter_string(const LoaderHeader& header, const QString& chip_name);

// "pack", the pack parameter string split at white space, the 471, 472, flash-data and
// flash-boot components, and the output path.
QStringList pack_arguments(const LoaderRecord& record, const QString& output_path);

} // namespace pack_options
