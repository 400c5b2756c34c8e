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

// The row named `name`: its display name, given either name of a two-name row in any case
// ("ze7561" gives "ZE7560/ZE7561"); no value for a chip the table does not hold.
std::optional<QString> chip_row(const QString& name);

// The rows other than "Other" that a file name names, in table order: those one of whose
// names it holds, in any case.
QStringList chips_named_in(const QString& file_name);

// True when one of the row's names is a loader header's chip code behind its two family
// letters: "ZU2600/ZU2601" for the code "2600".
bool row_has_chip_code(const QString& chip_name, const QString& chip_code);

// Path of the chip's description table in the engine context's description folder, such as
// resource/config/ddrbin_param_ze7560.csv; empty when the chip has no row.
QString description_table(const QString& chip_name);

// The generic description table (the row "Other").
QString generic_description_table();

// Extra pack options for the chip; no value when the chip does not support loader editing.
std::optional<QString> loader_pack_extra(const QString& chip_name);

} // namespace chip_table
