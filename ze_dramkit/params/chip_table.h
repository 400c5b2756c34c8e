#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The compiled-in chip platforms: description table of each chip and the extra options used
// when a loader image of that chip is packed again.
namespace chip_table {

inline const QString kGenericChip = QStringLiteral("Other");

// Display names in selector order, "ZE7710" first and "Other" last.
QStringList chip_names();

// Path of the chip's description table in the engine context's description folder, such as
// resource/config/ddrbin_param_ze7560.csv; empty when the chip has no row.
QString description_table(const QString& chip_name);

// The generic description table (the row "Other").
QString generic_description_table();

// Extra pack options for the chip; no value when the chip does not support loader editing.
std::optional<QString> loader_pack_extra(const QString& chip_name);

} // namespace chip_table
