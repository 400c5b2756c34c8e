#include "params/description_view.h"

#include "params/chip_table.h"
#include "params/description_table_file.h"

#include <QHash>
#include <QSet>

namespace {

enum Column { kName, kValue, kEffective, kUnit, kChinese, kEnglish, kType, kColumnCount };

const QString kBlank = QStringLiteral(" ");
const QString kAllTypes = QStringLiteral("DRAM_TYPE_ALL");

// The view describes in English on request, else in Chinese.
int description_column(const QString& language) {
    return language == QLatin1String("English") ? kEnglish : kChinese;
}

// The header texts, at least the seven columns; missing ones are empty.
QStringList header_of(const CsvTable& table) {
    QStringList header = table.header;
    while (header.size() < kColumnCount)
        header.append(QString());
    return header;
}

// An empty cell, or one past a short row's end, reads as the blank mark.
const QString& shown(const QStringList& row, qsizetype column) {
    if (column >= row.size() || row.at(column).isEmpty())
        return kBlank;
    return row.at(column);
}

// Blank cells of the chip's rows take the generic table's cell from the first generic row of
// the same name; a filled chip cell always wins. The rows are looked at where they lie in the
// tables, nothing is copied.
class GenericRows {
public:
    GenericRows(const CsvTable& generic, qsizetype name_column) {
        if (name_column < 0)
            return;
        first_row_of_.reserve(generic.rows.size());
        for (const QStringList& row : generic.rows) {
            const qsizetype names = first_row_of_.size();
            const QStringList*& first = first_row_of_[shown(row, name_column)];
            if (first_row_of_.size() != names)
                first = &row;
        }
    }

    // The generic row of the chip row's name, or null.
    const QStringList* row_of(const QStringList& chip_row) const {
        return first_row_of_.value(shown(chip_row, kName), nullptr);
    }

    // A chip row's cell after the merge; the value column is the chip's own.
    static const QString& merged(const QStringList& chip_row, const QStringList* generic_row,
                                 int column) {
        const QString& cell = shown(chip_row, column);
        if (generic_row == nullptr || column < kEffective || cell != kBlank)
            return cell;
        return shown(*generic_row, column);
    }

private:
    QHash<QString, const QStringList*> first_row_of_;
};

class ViewBuilder {
public:
    ViewBuilder(const QStringList& header, const QString& language)
        : description_(description_column(language)) {
        if (description_ == kEnglish) {
            view_.labels = {QStringLiteral("name"), QStringLiteral("value"),
                            QStringLiteral("effective value"), QStringLiteral("Unit"),
                            QStringLiteral("params")};
        } else {
            view_.labels = {header.at(kName), header.at(kValue), header.at(kEffective),
                            header.at(kUnit), header.at(description_)};
        }
    }

    void reserve(qsizetype rows) { view_.rows.reserve(rows); }

    // The row's five shown cells, blanks filled from `generic` when there is one.
    void add(const QStringList& row, const QStringList* generic = nullptr) {
        const auto cell = [&](int column) { return GenericRows::merged(row, generic, column); };
        view_.rows.append(
            {cell(kName), cell(kValue), cell(kEffective), cell(kUnit), cell(description_)});
    }

    DescriptionView take() { return std::move(view_); }

private:
    int description_;
    DescriptionView view_;
};

// GBK cannot encode the replacement character, so each one marks bytes that did not decode.
bool decoded_cleanly(const CsvTable& table, const QStringList& cells) {
    if (!table.may_hold_replacement)
        return true;
    for (const QString& cell : cells) {
        if (cell.contains(QChar(QChar::ReplacementCharacter)))
            return false;
    }
    return true;
}

Outcome<CsvTable> read_usable_table(const QString& path, const QList<qsizetype>& unread = {},
                                    const csv_reader::RowChooser& choose = {}) {
    std::optional<CsvTable> table = read_description_table(path, unread, choose);
    if (!table)
        return Failure{Failure::Kind::TableMissing, path, QString()};
    const QString problem = description_table_problem(*table);
    if (!problem.isEmpty())
        return Failure{Failure::Kind::TableUnusable, path, problem};
    return std::move(*table);
}

} // namespace

QString description_table_problem(const CsvTable& table) {
    if (table.header.size() != kColumnCount) {
        return QStringLiteral("it has %1 columns, %2 expected")
            .arg(table.header.size())
            .arg(int{kColumnCount});
    }
    if (!decoded_cleanly(table, table.header))
        return QStringLiteral("its header row holds bytes that are not GBK");
    for (qsizetype row = 0; row < table.rows.size(); ++row) {
        const QStringList& cells = table.rows.at(row);
        if (cells.size() > kColumnCount) {
            return QStringLiteral("row %1 has %2 cells, %3 expected")
                .arg(row + 1)
                .arg(cells.size())
                .arg(int{kColumnCount});
        }
        if (!decoded_cleanly(table, cells))
            return QStringLiteral("row %1 holds bytes that are not GBK").arg(row + 1);
    }
    return QString();
}

DescriptionView build_description_view(const CsvTable& generic, const CsvTable& chip,
                                       const QString& dram_type, const QString& language) {
    if (dram_type == kAllTypes) {
        ViewBuilder view(header_of(generic), language);
        view.reserve(generic.rows.size());
        for (const QStringList& row : generic.rows) {
            if (shown(row, kName) != kBlank)
                view.add(row);
        }
        return view.take();
    }

    const QStringList header = header_of(chip);
    const GenericRows generic_rows(generic, header_of(generic).indexOf(header.at(kName)));
    ViewBuilder view(header, language);
    // The type takes part in the merge: a chip row of a blank type belongs to the type of the
    // generic row of its name.
    for (const QStringList& row : chip.rows) {
        // A row of another type of its own needs no generic row.
        const QString& own_type = shown(row, kType);
        if (own_type != kBlank && own_type != dram_type)
            continue;
        const QStringList* generic_row = generic_rows.row_of(row);
        if (GenericRows::merged(row, generic_row, kType) == dram_type)
            view.add(row, generic_row);
    }
    return view.take();
}

namespace {

bool is_blank(QStringView cell) {
    return cell.isEmpty() || cell == kBlank;
}

QStringView cell_at(const QList<QStringView>& cells, qsizetype column) {
    return column >= 0 && column < cells.size() ? cells.at(column) : QStringView();
}

// The chip rows a view of one type looks at beyond their type: those of that type or of a
// blank one; the others are skipped by their type alone.
bool of_type(QStringView type, const QString& dram_type) {
    return is_blank(type) || type == dram_type;
}

csv_reader::RowChooser rows_of_type(const QString& dram_type) {
    return [dram_type](const QStringList&) {
        return csv_reader::RowChoice{[dram_type](const QList<QStringView>& cells) {
                                         return of_type(cell_at(cells, kType), dram_type);
                                     },
                                     {kType}};
    };
}

// The generic rows such a view can take cells from: those named like a chip row it looks at.
// The others keep their names, so that each name still finds its first row. The names are
// views into `chip`, which outlives the reading of the generic table.
csv_reader::RowChooser rows_named_in(const CsvTable& chip, const QString& dram_type) {
    QSet<QStringView> names;
    for (const QStringList& row : chip.rows) {
        if (of_type(shown(row, kType), dram_type))
            names.insert(shown(row, kName));
    }
    const QString name_header = chip.header.value(kName);
    return [names, name_header](const QStringList& header) {
        const qsizetype column = header.indexOf(name_header);
        if (column < 0)
            return csv_reader::RowChoice();
        return csv_reader::RowChoice{[names, column](const QList<QStringView>& cells) {
                                         const QStringView name = cell_at(cells, column);
                                         return names.contains(is_blank(name) ? kBlank : name);
                                     },
                                     {column}};
    };
}

// For a view of one type the chip table is read first, so that the generic table makes whole
// only the rows the chip rows can take cells from. A missing or unusable generic table is
// named before the chip table, whichever else fails.
Outcome<DescriptionTables> read_tables(const QString& chip_table_path,
                                       const QList<qsizetype>& generic_unread,
                                       const QList<qsizetype>& chip_unread,
                                       const QString& dram_type = QString()) {
    const bool one_type = !dram_type.isEmpty();
    Outcome<CsvTable> chip = read_usable_table(chip_table_path, chip_unread,
                                               one_type ? rows_of_type(dram_type) : nullptr);
    const csv_reader::RowChooser generic_rows =
        one_type && chip.ok() ? rows_named_in(chip.value(), dram_type) : nullptr;
    Outcome<CsvTable> generic =
        read_usable_table(chip_table::generic_description_table(), generic_unread, generic_rows);
    if (!generic.ok())
        return generic.failure();
    if (!chip.ok())
        return chip.failure();
    // The merge finds a chip row's generic row through the column headed like the chip
    // table's name column; without one no blank could ever be filled.
    const QString& name_header = chip.value().header.at(kName);
    const qsizetype name_column = generic.value().header.indexOf(name_header);
    if (name_column < 0) {
        return Failure{
            Failure::Kind::TableUnusable, chip_table_path,
            QStringLiteral("the generic description table has no column \"%1\"").arg(name_header)};
    }
    // A generic table that names its rows in a column left unread is read again whole.
    if (generic_unread.contains(name_column)) {
        generic = read_usable_table(chip_table::generic_description_table(), {}, generic_rows);
        if (!generic.ok())
            return generic.failure();
    }
    return DescriptionTables{std::move(generic.value()), std::move(chip.value())};
}

// The description column of the language the view does not show.
QList<qsizetype> unshown_columns(const QString& language) {
    return {description_column(language) == kEnglish ? kChinese : kEnglish};
}

} // namespace

Outcome<DescriptionTables> read_description_tables(const QString& chip_table_path) {
    return read_tables(chip_table_path, {}, {});
}

Outcome<DescriptionView> get_description_view(const QString& chip_table_path,
                                              const QString& dram_type, const QString& language) {
    if (dram_type == kAllTypes) {
        const Outcome<CsvTable> generic =
            read_usable_table(chip_table::generic_description_table(), unshown_columns(language));
        if (!generic.ok())
            return generic.failure();
        return build_description_view(generic.value(), CsvTable(), dram_type, language);
    }
    // A chip's view takes the value from the chip's own row.
    const Outcome<DescriptionTables> tables =
        read_tables(chip_table_path, unshown_columns(language) + QList<qsizetype>{kValue},
                    unshown_columns(language), dram_type);
    if (!tables.ok())
        return tables.failure();
    return build_description_view(tables.value().generic, tables.value().chip, dram_type, language);
}
