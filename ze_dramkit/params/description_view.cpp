#include "params/description_view.h"

#include "params/chip_table.h"
#include "params/description_table_file.h"

#include <QHash>

namespace {

enum Column { kName, kValue, kEffective, kUnit, kChinese, kEnglish, kType, kColumnCount };

const QString kBlank = QStringLiteral(" ");
const QString kAllTypes = QStringLiteral("DRAM_TYPE_ALL");

// The header texts, at least the seven columns; missing ones are empty.
QStringList header_of(const CsvTable& table) {
    QStringList header = table.header;
    while (header.size() < kColumnCount)
        header.append(QString());
    return header;
}

// An empty cell, or one past a short row's end, reads as the blank mark.
QString marked(const QString& cell) {
    return cell.isEmpty() ? kBlank : cell;
}

QStringList marked(QStringList row) {
    while (row.size() < kColumnCount)
        row.append(QString());
    for (QString& cell : row)
        cell = marked(cell);
    return row;
}

// Blank cells of the chip's rows take the generic table's cell from the first generic row of
// the same name; a filled chip cell always wins.
class GenericRows {
public:
    GenericRows(const CsvTable& generic, qsizetype name_column) {
        if (name_column < 0)
            return;
        for (const QStringList& row : generic.rows) {
            const QString name = marked(row.value(name_column));
            if (!first_row_of_.contains(name))
                first_row_of_.insert(name, marked(row));
        }
    }

    void fill_blanks(QStringList& cells) const {
        const auto source = first_row_of_.constFind(cells.at(kName));
        if (source == first_row_of_.cend())
            return;
        for (int column = kEffective; column <= kType; ++column) {
            if (cells.at(column) == kBlank && source->at(column) != kBlank)
                cells[column] = source->at(column);
        }
    }

private:
    QHash<QString, QStringList> first_row_of_;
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

    void add(const QStringList& cells) {
        view_.rows.append({cells.at(kName), cells.at(kValue), cells.at(kEffective), cells.at(kUnit),
                           cells.at(description_)});
    }

    DescriptionView take() { return std::move(view_); }

private:
    int description_;
    DescriptionView view_;
};

// GBK cannot encode the replacement character, so each one marks bytes that did not decode.
bool decoded_cleanly(const QStringList& cells) {
    for (const QString& cell : cells) {
        if (cell.contains(QChar(QChar::ReplacementCharacter)))
            return false;
    }
    return true;
}

Outcome<CsvTable> read_usable_table(const QString& path) {
    std::optional<CsvTable> table = read_description_table(path);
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
    if (!decoded_cleanly(table.header))
        return QStringLiteral("its header row holds bytes that are not GBK");
    for (qsizetype row = 0; row < table.rows.size(); ++row) {
        const QStringList& cells = table.rows.at(row);
        if (cells.size() > kColumnCount) {
            return QStringLiteral("row %1 has %2 cells, %3 expected")
                .arg(row + 1)
                .arg(cells.size())
                .arg(int{kColumnCount});
        }
        if (!decoded_cleanly(cells))
            return QStringLiteral("row %1 holds bytes that are not GBK").arg(row + 1);
    }
    return QString();
}

DescriptionView build_description_view(const CsvTable& generic, const CsvTable& chip,
                                       const QString& dram_type, const QString& language) {
    if (dram_type == kAllTypes) {
        ViewBuilder view(header_of(generic), language);
        for (const QStringList& row : generic.rows) {
            const QStringList cells = marked(row);
            if (cells.at(kName) != kBlank)
                view.add(cells);
        }
        return view.take();
    }

    const QStringList header = header_of(chip);
    const GenericRows generic_rows(generic, header_of(generic).indexOf(header.at(kName)));
    ViewBuilder view(header, language);
    // The type takes part in the merge: a chip row of a blank type belongs to the type of the
    // generic row of its name.
    for (const QStringList& row : chip.rows) {
        QStringList cells = marked(row);
        generic_rows.fill_blanks(cells);
        if (cells.at(kType) == dram_type)
            view.add(cells);
    }
    return view.take();
}

Outcome<DescriptionTables> read_description_tables(const QString& chip_table_path) {
    Outcome<CsvTable> generic = read_usable_table(chip_table::generic_description_table());
    if (!generic.ok())
        return generic.failure();
    Outcome<CsvTable> chip = read_usable_table(chip_table_path);
    if (!chip.ok())
        return chip.failure();
    // The merge finds a chip row's generic row through the column headed like the chip
    // table's name column; without one no blank could ever be filled.
    const QString& name_header = chip.value().header.at(kName);
    if (!generic.value().header.contains(name_header)) {
        return Failure{
            Failure::Kind::TableUnusable, chip_table_path,
            QStringLiteral("the generic description table has no column \"%1\"").arg(name_header)};
    }
    return DescriptionTables{std::move(generic.value()), std::move(chip.value())};
}

Outcome<DescriptionView> get_description_view(const QString& chip_table_path,
                                              const QString& dram_type, const QString& language) {
    if (dram_type == kAllTypes) {
        const Outcome<CsvTable> generic =
            read_usable_table(chip_table::generic_description_table());
        if (!generic.ok())
            return generic.failure();
        return build_description_view(generic.value(), CsvTable(), dram_type, language);
    }
    const Outcome<DescriptionTables> tables = read_description_tables(chip_table_path);
    if (!tables.ok())
        return tables.failure();
    return build_description_view(tables.value().generic, tables.value().chip, dram_type, language);
}
