/*
 * Converts between a LoaderImage and its bytes. build_loader checks the whole image first, then
 * writes the header, the three entry tables and the data, and appends the CRC last. read_loader
 * goes the other way and checks the CRC before it follows any count or offset. Both walk the
 * tables through tables_of, which fixes their order and header positions, and both use
 * valid_entry_name and one set of names for all tables. A change to the layout therefore has to be
 * made in both functions.
 */
#include "formats/loader_format.h"

#include "formats/byte_order.h"
#include "formats/crc32.h"

#include <QSet>

namespace toolfmt {
namespace {

// kFamilyOffset counts from the start of the image, the others from the start of an entry. The
// name field runs from 5 up to 45, which is 40 bytes or 20 UTF-16 units, matching
// kEntryNameMaxLength.
constexpr int kFamilyOffset = 46;
constexpr int kEntryKindOffset = 1;
constexpr int kEntryNameOffset = 5;
constexpr int kEntryDataOffset = 45;
constexpr int kEntrySizeFieldOffset = 49;

// Ties one entry table to its place in the header. components points into the image given to
// tables_of, so that image must outlive the Table.
struct Table {
    EntryKind kind;
    const char* label;
    const QVector<LoaderComponent>* components;
    int header_offset; // of the count byte; offset and entry size follow
};

// Each table takes six header bytes: count, four bytes of offset, entry size. So 25 + 6 = 31, 31 +
// 6 = 37, and the last one ends just before the sign flag at 43. read_loader relies on this order
// for its targets.
QVector<Table> tables_of(const LoaderImage& image) {
    return {{EntryKind::Entry471, "471", &image.entries_471, 25},
            {EntryKind::Entry472, "472", &image.entries_472, 31},
            {EntryKind::Loader, "loader", &image.loaders, 37}};
}

// An entry is unpacked as <name>.bin, so separators, control characters and the two dot names are
// refused. The length counts UTF-16 units, as the entry stores them.
bool valid_entry_name(const QString& name) {
    if (name.isEmpty() || name.size() > kEntryNameMaxLength || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

// Seven bytes: the year in two, then month, day, hour, minute and second in one each. The year
// 2024 is 0x07E8 and becomes E8 07.
QByteArray release_bytes(const QDateTime& time) {
    QByteArray bytes;
    const QDate date = time.date();
    const QTime clock = time.time();
    append_le(&bytes, 2, static_cast<quint32>(date.year()));
    for (int part : {date.month(), date.day(), clock.hour(), clock.minute(), clock.second()})
        bytes.append(static_cast<char>(part));
    return bytes;
}

// Reads header bytes 14 to 20, the reverse of release_bytes. The cast to quint8 keeps a byte from
// being taken as negative where char is signed.
QDateTime release_from(const QByteArray& header) {
    const int year = static_cast<int>(read_le(header, 14, 2));
    const auto byte = [&](int at) { return static_cast<quint8>(header[at]); };
    return QDateTime(QDate(year, byte(16), byte(17)), QTime(byte(18), byte(19), byte(20)));
}

} // namespace

// Empty text passes, so callers that need a certain length check it themselves.
bool plain_ascii(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E || c == QLatin1Char('\\') ||
            c == QLatin1Char('"') || c == QLatin1Char('\''))
            return false;
    }
    return true;
}

void set_rc4_flag(LoaderImage* image, int flag) {
    image->rc4_first = (flag == 1 || flag == 3) ? 1 : 0;
    image->rc4_second = (flag == 2 || flag == 3) ? 1 : 0;
}

// Undoes set_rc4_flag: bytes 1 and 1 give 1 + 2 * 1 = 3. If either byte is above 1 the pair counts
// as flag 0, so the result stays within 0 to 3.
int rc4_flag(const LoaderImage& image) {
    if (image.rc4_first > 1 || image.rc4_second > 1)
        return 0;
    return image.rc4_first + 2 * image.rc4_second;
}

// All checks come before the first byte is written, and the steps after them rely on them: the
// chip code is indexed up to 3 and names must fit their field.
std::optional<QByteArray> build_loader(const LoaderImage& image, QString* error) {
    if (image.tag != "BOOT" && image.tag != "LDR ") {
        *error = QStringLiteral("tag must be BOOT or LDR");
        return std::nullopt;
    }
    if (image.chip_code.size() != 4 || !plain_ascii(image.chip_code) || image.family.size() != 2 ||
        !plain_ascii(image.family)) {
        *error = QStringLiteral("chip '%1%2' is not a two-letter family and a four-character code")
                     .arg(image.family, image.chip_code);
        return std::nullopt;
    }
    // One set serves all three tables, so a name may not be repeated even between a 471 and a
    // loader entry.
    QSet<QString> names;
    qsizetype entry_count = 0;
    for (const Table& table : tables_of(image)) {
        // The count is stored in a single byte, which limits a table to 255 entries.
        if (table.components->isEmpty() || table.components->size() > 255) {
            *error = QStringLiteral("a loader needs 1 to 255 %1 components").arg(table.label);
            return std::nullopt;
        }
        for (const LoaderComponent& component : *table.components) {
            if (!valid_entry_name(component.name) || names.contains(component.name)) {
                *error = QStringLiteral("entry name '%1' is empty, longer than %2 characters, "
                                        "holds a path or is used twice")
                             .arg(component.name)
                             .arg(kEntryNameMaxLength);
                return std::nullopt;
            }
            names.insert(component.name);
        }
        entry_count += table.components->size();
    }

    // Zero filled, so header bytes that are not written below, such as 8, 9 and 48 to 101, stay
    // zero.
    QByteArray bytes(kLoaderHeaderSize, '\0');
    bytes.replace(0, 4, image.tag);
    write_le(&bytes, 4, 2, kLoaderHeaderSize);
    bytes[6] = static_cast<char>(image.version_minor);
    bytes[7] = static_cast<char>(image.version_major);
    write_le(&bytes, 10, 4, image.merge_version);
    bytes.replace(14, 7, release_bytes(image.release_time));
    // The chip code is stored back to front: "1234" becomes "4321" at bytes 21 to 24.
    for (int i = 0; i < 4; ++i)
        bytes[21 + i] = image.chip_code.at(3 - i).toLatin1();
    bytes[43] = static_cast<char>(image.sign_flag);
    bytes[44] = static_cast<char>(image.rc4_first);
    bytes[45] = static_cast<char>(image.rc4_second);
    bytes.replace(kFamilyOffset, 2, image.family.toLatin1());

    // Two cursors: table_at is where the next entry goes, data_at where the next component's data
    // will start. With one component per table the entries lie at 102, 159 and 216, and the data
    // starts at 102 + 3 * 57 = 273.
    qsizetype table_at = kLoaderHeaderSize;
    qsizetype data_at = kLoaderHeaderSize + entry_count * kLoaderEntrySize;
    // resize does not set the added bytes, but the loop below replaces each of the entry_count
    // entries whole.
    bytes.resize(data_at);
    for (const Table& table : tables_of(image)) {
        bytes[table.header_offset] = static_cast<char>(table.components->size());
        write_le(&bytes, table.header_offset + 1, 4, static_cast<quint32>(table_at));
        bytes[table.header_offset + 5] = static_cast<char>(kLoaderEntrySize);
        for (const LoaderComponent& component : *table.components) {
            // The zero fill also ends a name shorter than 20 units. A name of 20 fills its field
            // and has no terminator.
            QByteArray entry(kLoaderEntrySize, '\0');
            entry[0] = static_cast<char>(kLoaderEntrySize);
            write_le(&entry, kEntryKindOffset, 4, static_cast<quint32>(table.kind));
            for (int i = 0; i < component.name.size(); ++i)
                write_le(&entry, kEntryNameOffset + 2 * i, 2, component.name.at(i).unicode());
            write_le(&entry, kEntryDataOffset, 4, static_cast<quint32>(data_at));
            write_le(&entry, kEntrySizeFieldOffset, 4, static_cast<quint32>(component.data.size()));
            entry[kEntryDelayOffset] = static_cast<char>(component.delay);
            // The replacement has the same length as what it replaces, so the image keeps its size
            // and data_at stays right.
            bytes.replace(table_at, kLoaderEntrySize, entry);
            table_at += kLoaderEntrySize;
            data_at += component.data.size();
        }
    }
    // The data must follow in the same table and component order in which the offsets were handed
    // out above.
    for (const Table& table : tables_of(image)) {
        for (const LoaderComponent& component : *table.components)
            bytes.append(component.data);
    }
    // Must stay the last step, because the CRC covers every byte before it. It is computed before
    // append_le adds to the array.
    append_le(&bytes, 4, crc32(bytes));
    return bytes;
}

std::optional<LoaderImage> read_loader(const QByteArray& bytes, QString* error) {
    // The smallest accepted size is 102 + 4 = 106 bytes, which keeps the fixed header reads below
    // within the array.
    if (bytes.size() < kLoaderHeaderSize + 4) {
        *error = QStringLiteral("%1 bytes are too few for a loader header").arg(bytes.size());
        return std::nullopt;
    }
    LoaderImage image;
    image.tag = bytes.left(4);
    if (image.tag != "BOOT" && image.tag != "LDR ") {
        *error = QStringLiteral("not a loader image: the tag is not BOOT or LDR");
        return std::nullopt;
    }
    const quint32 header_size = read_le(bytes, 4, 2);
    if (header_size != kLoaderHeaderSize) {
        *error =
            QStringLiteral("header size %1, expected %2").arg(header_size).arg(kLoaderHeaderSize);
        return std::nullopt;
    }
    // The last four bytes are the CRC. Tables and data have to end before them, so the limits
    // below use body_size and not the file size.
    const qsizetype body_size = bytes.size() - 4;
    const quint32 stored = read_le(bytes, body_size, 4);
    const quint32 computed = crc32(bytes.constData(), body_size);
    if (stored != computed) {
        *error = QStringLiteral("CRC mismatch: stored 0x%1, computed 0x%2")
                     .arg(stored, 8, 16, QLatin1Char('0'))
                     .arg(computed, 8, 16, QLatin1Char('0'));
        return std::nullopt;
    }
    image.version_minor = static_cast<quint8>(bytes[6]);
    image.version_major = static_cast<quint8>(bytes[7]);
    image.merge_version = read_le(bytes, 10, 4);
    image.release_time = release_from(bytes);
    for (int i = 0; i < 4; ++i)
        image.chip_code.append(QLatin1Char(bytes[24 - i]));
    image.family = QString::fromLatin1(bytes.mid(kFamilyOffset, 2));
    image.sign_flag = static_cast<quint8>(bytes[43]);
    image.rc4_first = static_cast<quint8>(bytes[44]);
    image.rc4_second = static_cast<quint8>(bytes[45]);

    QSet<QString> names;
    // Same order as tables_of, since the loop uses one index for both: tables gives the header
    // position and kind, targets the vector to fill.
    const QVector<QVector<LoaderComponent>*> targets{&image.entries_471, &image.entries_472,
                                                     &image.loaders};
    const QVector<Table> tables = tables_of(image);
    for (int t = 0; t < tables.size(); ++t) {
        const Table& table = tables[t];
        const int count = static_cast<quint8>(bytes[table.header_offset]);
        const qsizetype first = read_le(bytes, table.header_offset + 1, 4);
        const int entry_size = static_cast<quint8>(bytes[table.header_offset + 5]);
        // An empty table is refused, as in build_loader. One entry at 102 needs a body of at least
        // 102 + 57 = 159 bytes; with that settled, the mid below returns a full entry.
        if (count == 0 || entry_size != kLoaderEntrySize ||
            first + qsizetype(count) * entry_size > body_size || first < kLoaderHeaderSize) {
            *error = QStringLiteral("the %1 table (%2 entries of %3 bytes at %4) does not fit "
                                    "in the file")
                         .arg(QLatin1String(table.label))
                         .arg(count)
                         .arg(entry_size)
                         .arg(first);
            return std::nullopt;
        }
        for (int i = 0; i < count; ++i) {
            const QByteArray entry = bytes.mid(first + qsizetype(i) * entry_size, entry_size);
            LoaderComponent component;
            // Ends at the first zero unit or after 20 units, so a name that fills its field is
            // read without a terminator.
            for (int c = 0; c < kEntryNameMaxLength; ++c) {
                const quint32 unit = read_le(entry, kEntryNameOffset + 2 * c, 2);
                if (unit == 0)
                    break;
                component.name.append(QChar(static_cast<char16_t>(unit)));
            }
            const qsizetype data_at = read_le(entry, kEntryDataOffset, 4);
            const qsizetype data_size = read_le(entry, kEntrySizeFieldOffset, 4);
            const bool kind_ok =
                read_le(entry, kEntryKindOffset, 4) == static_cast<quint32>(table.kind);
            // data_at is compared first, so the subtraction cannot go below zero. With a body of
            // 300 bytes and data at 273, a size of up to 27 fits. Comparing with the remainder
            // also avoids adding two values from the file.
            if (!kind_ok || !valid_entry_name(component.name) || names.contains(component.name) ||
                data_at > body_size || data_size > body_size - data_at) {
                *error = QStringLiteral("%1 entry %2 ('%3') is damaged or lies outside the file")
                             .arg(QLatin1String(table.label))
                             .arg(i)
                             .arg(component.name);
                return std::nullopt;
            }
            names.insert(component.name);
            component.delay = static_cast<quint8>(entry[kEntryDelayOffset]);
            component.data = bytes.mid(data_at, data_size);
            targets[t]->append(component);
        }
    }
    return image;
}

} // namespace toolfmt
