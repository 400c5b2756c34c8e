/*
 * Answers questions about chips from one constant table. Each row's display name is its key, and a
 * name with a '/' stands for two chips that share the row. chip_row turns a loosely written name
 * into that key, which the other lookups need in its exact form. Table order decides both the
 * order of returned lists and which row matches first.
 */
#include "params/chip_table.h"

#include "core/engine_context.h"

#include <array>

namespace chip_table {
namespace {

struct ChipRow {
    const char* name;
    // A bare file name; description_table puts the configured folder in front.
    const char* description_table;
    const char* pack_extra;
};

// A two-name row shares one table, named after its first chip.
constexpr std::array<ChipRow, 14> kRows{{
    {"ZE7710", "ddrbin_param_ze7710.csv", ""},
    {"ZE7560/ZE7561", "ddrbin_param_ze7560.csv", ""},
    {"ZE7520", "ddrbin_param_ze7520.csv", ""},
    {"ZE6900", "ddrbin_param_ze6900.csv", ""},
    {"ZE6300/ZE62ah", "ddrbin_param_ze6300.csv", ""},
    {"ZE6600", "ddrbin_param_ze6600.csv", ""},
    {"ZE6200/QB20", "ddrbin_param_ze6200.csv", ""},
    {"ZE6100", "ddrbin_param_ze6100.csv", ""},
    {"ZE5800", "ddrbin_param_ze5800.csv", ""},
    {"ZE5200", "ddrbin_param_ze5200.csv", ""},
    {"ZE3400", "ddrbin_param_ze3400.csv", ""},
    {"ZU2600/ZU2601", "ddrbin_param_zu2600.csv", ""},
    {"ZU2100", "ddrbin_param_zu2100.csv", ""},
    {"Other", "ddrbin_param.csv", ""},
}};

// Matches the whole display name, case included: "ZE7560/ZE7561" is found, "ZE7561" alone is not.
// The pointer stays valid because the table is constant and static.
const ChipRow* find(const QString& chip_name) {
    for (const ChipRow& row : kRows) {
        if (chip_name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

QStringList names_of(const ChipRow& row) {
    return QString::fromLatin1(row.name).split(QLatin1Char('/'));
}

} // namespace

std::optional<QString> chip_row(const QString& name) {
    for (const ChipRow& row : kRows) {
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0 ||
            names_of(row).contains(name, Qt::CaseInsensitive))
            return QString::fromLatin1(row.name);
    }
    return std::nullopt;
}

QStringList chips_named_in(const QString& file_name) {
    QStringList named;
    for (const ChipRow& row : kRows) {
        // The generic name is an ordinary word that would match by chance, as in "another.bin".
        if (QLatin1String(row.name) == kGenericChip)
            continue;
        for (const QString& chip : names_of(row)) {
            if (file_name.contains(chip, Qt::CaseInsensitive)) {
                named.append(QString::fromLatin1(row.name));
                // One hit is enough, so a file name holding both ZE7560 and ZE7561 lists their row
                // once.
                break;
            }
        }
    }
    return named;
}

bool row_has_chip_code(const QString& chip_name, const QString& chip_code) {
    const ChipRow* row = find(chip_name);
    if (!row || chip_code.isEmpty())
        return false;
    for (const QString& chip : names_of(*row)) {
        // Drops the two family letters and compares the whole rest: "ZU2601" matches the code
        // "2601" but not "260".
        if (chip.mid(2) == chip_code)
            return true;
    }
    return false;
}

QStringList chip_names() {
    QStringList names;
    for (const ChipRow& row : kRows)
        names.append(QString::fromLatin1(row.name));
    return names;
}

// Only builds the path and does not look whether the file exists.
QString description_table(const QString& chip_name) {
    const ChipRow* row = find(chip_name);
    if (!row)
        return QString();
    return engine_context().config_dir + QLatin1Char('/') +
           QString::fromLatin1(row->description_table);
}

QString generic_description_table() {
    return description_table(kGenericChip);
}

// Any chip with a row gets a value, so no value means just that the name is not in the table.
std::optional<QString> loader_pack_extra(const QString& chip_name) {
    const ChipRow* row = find(chip_name);
    if (!row)
        return std::nullopt;
    return QString::fromLatin1(row->pack_extra);
}

} // namespace chip_table
