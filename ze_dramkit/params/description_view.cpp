#include "params/description_view.h"

#include "image/modify_ddr_bin.h"
#include "params/chip_table.h"

#include <QHash>

namespace {

enum Column { kName, kValue, kEffective, kUnit, kChinese, kEnglish, kType, kColumnCount };

const QString kBlank = QStringLiteral(" ");
const QString kAllTypes = QStringLiteral("DRAM_TYPE_ALL");

bool is_blank(const QString& cell) {
    return cell == kBlank;
}

// Empty cells become the blank mark; header and rows are brought to the seven columns so a
// short table cannot make the view index past a row's end.
CsvTable with_blank_marks(CsvTable table) {
    if (table.header.size() < kColumnCount)
        table.header.resize(kColumnCount);
    for (QStringList& row : table.rows) {
        if (row.size() < kColumnCount)
            row.resize(kColumnCount);
        for (QString& cell : row) {
            if (cell.isEmpty())
                cell = kBlank;
        }
    }
    return table;
}

// GBK cannot encode the replacement character, so each one marks bytes that did not decode.
bool decoded_cleanly(const QStringList& cells) {
    for (const QString& cell : cells) {
        if (cell.contains(QChar(QChar::ReplacementCharacter)))
            return false;
    }
    return true;
}

// Blank cells of the chip's rows take the generic table's cell from the first generic row of
// the same name; a filled chip cell always wins.
void merge_from_generic(CsvTable& chip, const CsvTable& generic) {
    const qsizetype name_column = generic.header.indexOf(chip.header.at(kName));
    if (name_column < 0)
        return;
    QHash<QString, qsizetype> first_row_of;
    for (qsizetype i = 0; i < generic.rows.size(); ++i) {
        const QString& name = generic.rows.at(i).at(name_column);
        if (!first_row_of.contains(name))
            first_row_of.insert(name, i);
    }

    for (QStringList& row : chip.rows) {
        const auto found = first_row_of.constFind(row.at(kName));
        if (found == first_row_of.cend())
            continue;
        const QStringList& source = generic.rows.at(*found);
        for (int column = kEffective; column <= kType; ++column) {
            if (is_blank(row.at(column)) && !is_blank(source.at(column)))
                row[column] = source.at(column);
        }
    }
}

DescriptionView five_columns(const QStringList& header, const QList<QStringList>& rows,
                             const QString& language) {
    const bool english = language == QLatin1String("English");
    const int description = english ? kEnglish : kChinese;
    DescriptionView view;
    if (english) {
        view.labels = {QStringLiteral("name"), QStringLiteral("value"),
                       QStringLiteral("effective value"), QStringLiteral("Unit"),
                       QStringLiteral("params")};
    } else {
        view.labels = {header.at(kName), header.at(kValue), header.at(kEffective), header.at(kUnit),
                       header.at(description)};
    }
    view.rows.reserve(rows.size());
    for (const QStringList& row : rows) {
        view.rows.append({row.at(kName), row.at(kValue), row.at(kEffective), row.at(kUnit),
                          row.at(description)});
    }
    return view;
}

} // namespace

QString description_table_problem(const CsvTable& table) {
    if (table.header.size() != kColumnCount) {
        return QStringLiteral("it has %1 columns, %2 expected")
            .arg(table.header.size())
            .arg(int{kColumnCount});
    }
    if (!decoded_cleanly(table.header))
        return QStringLiteral("its header row holds bytes that are not GBK");
    for (qsizetype i = 0; i < table.rows.size(); ++i) {
        const QStringList& row = table.rows.at(i);
        if (row.size() > kColumnCount) {
            return QStringLiteral("row %1 has %2 cells, %3 expected")
                .arg(i + 1)
                .arg(row.size())
                .arg(int{kColumnCount});
        }
        if (!decoded_cleanly(row))
            return QStringLiteral("row %1 holds bytes that are not GBK").arg(i + 1);
    }
    return QString();
}

DescriptionView build_description_view(const CsvTable& generic_table, const CsvTable& chip_table,
                                       const QString& dram_type, const QString& language) {
    const CsvTable generic = with_blank_marks(generic_table);
    QList<QStringList> rows;
    if (dram_type == kAllTypes) {
        for (const QStringList& row : generic.rows) {
            if (!is_blank(row.at(kName)))
                rows.append(row);
        }
        return five_columns(generic.header, rows, language);
    }

    CsvTable chip = with_blank_marks(chip_table);
    merge_from_generic(chip, generic);
    for (const QStringList& row : chip.rows) {
        if (row.at(kType) == dram_type)
            rows.append(row);
    }
    return five_columns(chip.header, rows, language);
}

namespace {

// The table at `path` when it exists and can be used; otherwise `failure` names it.
std::optional<CsvTable> read_usable_table(const QString& path, DescriptionViewResult* failure) {
    std::optional<CsvTable> table = modify_ddr_bin::get_cfg_file(path);
    if (!table) {
        failure->failed_table = path;
        return std::nullopt;
    }
    const QString problem = description_table_problem(*table);
    if (!problem.isEmpty()) {
        failure->failed_table = path;
        failure->problem = problem;
        return std::nullopt;
    }
    return table;
}

} // namespace

DescriptionViewResult get_description_view(const QString& chip_table_path, const QString& dram_type,
                                           const QString& language) {
    DescriptionViewResult result;
    const std::optional<CsvTable> generic =
        read_usable_table(chip_table::generic_description_table(), &result);
    if (!generic)
        return result;
    std::optional<CsvTable> chip;
    if (dram_type != kAllTypes) {
        chip = read_usable_table(chip_table_path, &result);
        if (!chip)
            return result;
    }
    result.view = build_description_view(*generic, chip.value_or(CsvTable()), dram_type, language);
    return result;
}
