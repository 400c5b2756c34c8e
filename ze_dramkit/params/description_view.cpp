#include "params/description_view.h"

#include "params/chip_table.h"
#include "params/description_table_file.h"

#include <QHash>

using csv_reader::CsvSpans;

namespace {

enum Column { kName, kValue, kEffective, kUnit, kChinese, kEnglish, kType, kColumnCount };

const QString kBlank = QStringLiteral(" ");
const QString kAllTypes = QStringLiteral("DRAM_TYPE_ALL");

// An empty cell, or one past a short row's end, reads as the blank mark.
bool is_blank(QStringView cell) {
    return cell.isEmpty() || cell == kBlank;
}

QStringView marked(QStringView cell) {
    return cell.isEmpty() ? QStringView(kBlank) : cell;
}

// The header texts of the seven columns; missing ones are empty.
QStringList header_of(const CsvSpans& table) {
    QStringList header;
    for (int column = 0; column < kColumnCount; ++column)
        header.append(table.cell(0, column).toString());
    for (qsizetype column = kColumnCount; column < table.cell_count(0); ++column)
        header.append(table.cell(0, column).toString());
    return header;
}

// One row with its blank cells filled from the generic table, as views into the two tables.
struct MergedRow {
    QStringView cells[kColumnCount];
};

MergedRow own_row(const CsvSpans& table, qsizetype row) {
    MergedRow merged;
    for (int column = 0; column < kColumnCount; ++column)
        merged.cells[column] = marked(table.cell(row, column));
    return merged;
}

// Blank cells of the chip's rows take the generic table's cell from the first generic row of
// the same name; a filled chip cell always wins. Only the names of the rows that may be shown
// are looked for, so the generic table is read once without indexing all of it.
class GenericRows {
public:
    GenericRows(const CsvSpans& generic, const QString& name_header,
                const QList<QStringView>& names)
        : generic_(generic) {
        name_column_ = header_of(generic).indexOf(name_header);
        if (name_column_ < 0 || names.isEmpty())
            return;
        first_row_of_.reserve(names.size());
        for (const QStringView name : names)
            first_row_of_.insert(name, kNotFound);
        qsizetype unfound = first_row_of_.size();
        for (qsizetype row = 1; row < generic.row_count() && unfound > 0; ++row) {
            const auto entry = first_row_of_.find(marked(generic.cell(row, name_column_)));
            if (entry != first_row_of_.end() && *entry == kNotFound) {
                *entry = row;
                --unfound;
            }
        }
    }

    MergedRow merge(const CsvSpans& chip, qsizetype row) const {
        MergedRow merged = own_row(chip, row);
        const qsizetype source_row = first_row_of_.value(merged.cells[kName], kNotFound);
        if (source_row == kNotFound)
            return merged;
        for (int column = kEffective; column <= kType; ++column) {
            const QStringView source = generic_.cell(source_row, column);
            if (is_blank(merged.cells[column]) && !is_blank(source))
                merged.cells[column] = source;
        }
        return merged;
    }

private:
    static constexpr qsizetype kNotFound = -1;
    const CsvSpans& generic_;
    qsizetype name_column_ = -1;
    QHash<QStringView, qsizetype> first_row_of_;
};

class ViewBuilder {
public:
    ViewBuilder(const QStringList& header, const QString& language)
        : description_(language == QLatin1String("English") ? kEnglish : kChinese) {
        if (description_ == kEnglish) {
            view_.labels = {QStringLiteral("name"), QStringLiteral("value"),
                            QStringLiteral("effective value"), QStringLiteral("Unit"),
                            QStringLiteral("params")};
        } else {
            view_.labels = {header.at(kName), header.at(kValue), header.at(kEffective),
                            header.at(kUnit), header.at(description_)};
        }
    }

    void add(const MergedRow& row) {
        view_.rows.append({row.cells[kName].toString(), row.cells[kValue].toString(),
                           row.cells[kEffective].toString(), row.cells[kUnit].toString(),
                           row.cells[description_].toString()});
    }

    DescriptionView take() { return std::move(view_); }

private:
    int description_;
    DescriptionView view_;
};

// GBK cannot encode the replacement character, so each one marks bytes that did not decode.
bool decoded_cleanly(const CsvSpans& table, qsizetype row) {
    for (qsizetype column = 0; column < table.cell_count(row); ++column) {
        if (table.cell(row, column).contains(QChar(QChar::ReplacementCharacter)))
            return false;
    }
    return true;
}

// The table at `path` when it exists and can be used; otherwise `failure` names it.
std::optional<CsvSpans> read_usable_table(const QString& path, DescriptionViewResult* failure) {
    std::optional<CsvSpans> table = read_description_table(path);
    if (!table) {
        failure->failed_table = path;
        failure->failed = true;
        return std::nullopt;
    }
    const QString problem = description_table_problem(*table);
    if (!problem.isEmpty()) {
        failure->failed_table = path;
        failure->failed = true;
        failure->problem = problem;
        return std::nullopt;
    }
    return table;
}

} // namespace

QString description_table_problem(const CsvSpans& table) {
    if (table.cell_count(0) != kColumnCount) {
        return QStringLiteral("it has %1 columns, %2 expected")
            .arg(table.cell_count(0))
            .arg(int{kColumnCount});
    }
    // One scan of the whole text; the rows are searched only to name the one that is bad.
    const bool clean = !table.text().contains(QChar(QChar::ReplacementCharacter));
    if (!clean && !decoded_cleanly(table, 0))
        return QStringLiteral("its header row holds bytes that are not GBK");
    for (qsizetype row = 1; row < table.row_count(); ++row) {
        if (table.cell_count(row) > kColumnCount) {
            return QStringLiteral("row %1 has %2 cells, %3 expected")
                .arg(row)
                .arg(table.cell_count(row))
                .arg(int{kColumnCount});
        }
        if (!clean && !decoded_cleanly(table, row))
            return QStringLiteral("row %1 holds bytes that are not GBK").arg(row);
    }
    return QString();
}

DescriptionView build_description_view(const CsvSpans& generic, const CsvSpans& chip,
                                       const QString& dram_type, const QString& language) {
    if (dram_type == kAllTypes) {
        ViewBuilder view(header_of(generic), language);
        for (qsizetype row = 1; row < generic.row_count(); ++row) {
            if (!is_blank(generic.cell(row, kName)))
                view.add(own_row(generic, row));
        }
        return view.take();
    }

    // A chip row of another type stays out whatever the generic table holds; one of a blank
    // type may take the type from there.
    QList<qsizetype> rows;
    QList<QStringView> names;
    for (qsizetype row = 1; row < chip.row_count(); ++row) {
        const QStringView type = chip.cell(row, kType);
        if (is_blank(type) || type == dram_type) {
            rows.append(row);
            names.append(marked(chip.cell(row, kName)));
        }
    }
    const QStringList header = header_of(chip);
    const GenericRows generic_rows(generic, header.at(kName), names);
    ViewBuilder view(header, language);
    for (const qsizetype row : rows) {
        const MergedRow merged = generic_rows.merge(chip, row);
        if (merged.cells[kType] == dram_type)
            view.add(merged);
    }
    return view.take();
}

DescriptionViewResult get_description_view(const QString& chip_table_path, const QString& dram_type,
                                           const QString& language) {
    DescriptionViewResult result;
    const std::optional<CsvSpans> generic =
        read_usable_table(chip_table::generic_description_table(), &result);
    if (!generic)
        return result;
    std::optional<CsvSpans> chip;
    if (dram_type != kAllTypes) {
        chip = read_usable_table(chip_table_path, &result);
        if (!chip)
            return result;
    }
    result.view = build_description_view(*generic, chip.value_or(CsvSpans()), dram_type, language);
    return result;
}
