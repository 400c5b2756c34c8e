#include "params/description_view.h"

#include "params/chip_table.h"
#include "params/description_table_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <map>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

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
bool decoded_cleanly(const QStringList& cells) {
    for (const QString& cell : cells) {
        if (cell.contains(QChar(QChar::ReplacementCharacter)))
            return false;
    }
    return true;
}

// One state of a file on disk: a write changes its size or times, a replacement its inode.
// Windows has no inode to ask Qt for: there a replacement shows as a new creation time.
struct FileStamp {
    qint64 device = 0;
    qint64 identity = 0;
    qint64 size = 0;
    qint64 modified_ns = 0;
    qint64 changed_ns = 0;

    bool operator==(const FileStamp& other) const {
        return device == other.device && identity == other.identity && size == other.size &&
               modified_ns == other.modified_ns && changed_ns == other.changed_ns;
    }
};

#ifndef Q_OS_WIN
qint64 nanoseconds(const timespec& time) {
    return qint64{time.tv_sec} * 1000000000 + time.tv_nsec;
}

std::optional<FileStamp> stamp_of(const QString& path) {
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileStamp{static_cast<qint64>(status.st_dev), static_cast<qint64>(status.st_ino),
                     static_cast<qint64>(status.st_size), nanoseconds(status.st_mtim),
                     nanoseconds(status.st_ctim)};
}
#else
std::optional<FileStamp> stamp_of(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const auto ns = [](const QDateTime& time) { return time.toMSecsSinceEpoch() * 1000000; };
    return FileStamp{0, ns(info.birthTime()), info.size(), ns(info.lastModified()),
                     ns(info.metadataChangeTime())};
}
#endif

Outcome<CsvTable> read_usable_table(const QString& path) {
    Outcome<CsvTable> table = read_description_table(path);
    if (!table.ok())
        return table;
    if (std::optional<Failure> problem = description_table_problem(table.value(), path))
        return *problem;
    return table;
}

// A window shows many views of one chip's tables and a zdk run checks many values against
// them, so each table is decoded and checked once for each state of its file. A path where
// nothing is stays unkept, so that each call writes its console line.
class UsableTables {
public:
    Outcome<CsvTable> of(const QString& path) {
        const std::optional<FileStamp> stamp = stamp_of(path);
        if (!stamp)
            return read_usable_table(path);
        const QString key = QFileInfo(path).absoluteFilePath();
        const QMutexLocker lock(&mutex_);
        const auto kept = kept_.find(key);
        if (kept != kept_.end() && kept->second.stamp == *stamp)
            return kept->second.table;
        // Stamped before it is read: a file changed during the read is read again next time.
        Outcome<CsvTable> table = read_usable_table(path);
        kept_.insert_or_assign(key, Kept{*stamp, table});
        return table;
    }

private:
    struct Kept {
        FileStamp stamp;
        Outcome<CsvTable> table;
    };

    QMutex mutex_;
    std::map<QString, Kept> kept_;
};

Outcome<CsvTable> usable_table(const QString& path) {
    static UsableTables tables;
    return tables.of(path);
}

} // namespace

std::optional<Failure> description_table_problem(const CsvTable& table, const QString& path) {
    const auto unusable = [&path](Failure::Cause cause, qsizetype row = 0, qsizetype count = 0) {
        Failure failure{Failure::Kind::TableUnusable, cause, path};
        failure.line = static_cast<int>(row);
        failure.count = count;
        if (count > 0)
            failure.expected = kColumnCount;
        return failure;
    };
    if (table.header.size() != kColumnCount)
        return unusable(Failure::Cause::WrongColumns, 0, table.header.size());
    if (!decoded_cleanly(table.header))
        return unusable(Failure::Cause::HeaderNotGbk);
    for (qsizetype row = 0; row < table.rows.size(); ++row) {
        const QStringList& cells = table.rows.at(row);
        if (cells.size() > kColumnCount)
            return unusable(Failure::Cause::RowTooLong, row + 1, cells.size());
        if (!decoded_cleanly(cells))
            return unusable(Failure::Cause::RowNotGbk, row + 1);
    }
    return std::nullopt;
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

Outcome<DescriptionTables> read_description_tables(const QString& chip_table_path) {
    // A missing or unusable generic table is named before the chip table.
    Outcome<CsvTable> generic = usable_table(chip_table::generic_description_table());
    if (!generic.ok())
        return generic.failure();
    Outcome<CsvTable> chip = usable_table(chip_table_path);
    if (!chip.ok())
        return chip.failure();
    // The merge finds a chip row's generic row through the column headed like the chip
    // table's name column; without one no blank could ever be filled.
    const QString& name_header = chip.value().header.at(kName);
    if (!generic.value().header.contains(name_header)) {
        Failure failure{Failure::Kind::TableUnusable, Failure::Cause::NoNameColumn,
                        chip_table_path};
        failure.detail = name_header;
        return failure;
    }
    return DescriptionTables{std::move(generic.value()), std::move(chip.value())};
}

Outcome<DescriptionView> get_description_view(const QString& chip_table_path,
                                              const QString& dram_type, const QString& language) {
    // Every type's view is the generic table's alone; the chip's table is not read.
    if (dram_type == kAllTypes) {
        const Outcome<CsvTable> generic = usable_table(chip_table::generic_description_table());
        if (!generic.ok())
            return generic.failure();
        return build_description_view(generic.value(), CsvTable(), dram_type, language);
    }
    const Outcome<DescriptionTables> tables = read_description_tables(chip_table_path);
    if (!tables.ok())
        return tables.failure();
    return build_description_view(tables.value().generic, tables.value().chip, dram_type, language);
}
