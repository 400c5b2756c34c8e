/*
 * Decodes the fixed header at the start of a loader image into texts and numbers, then follows the
 * two entry offsets found there to fetch one delay byte each. The decoding works on an open device
 * and knows no file name, so its failures carry counts and a cause, and the path-taking reader
 * adds the path. The magic test is a separate, cheaper read of five bytes: the decoder does not
 * run it and takes whatever tag it finds.
 */
#include "image/loader_header.h"

#include "image/modify_ddr_bin.h"
#include "image/regular_file.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace {

// The cast keeps bytes from 0x80 up positive where char is signed. The offset is not checked here:
// callers test the length first.
quint8 byte_at(const QByteArray& bytes, int offset) {
    return static_cast<quint8>(bytes.at(offset));
}

// Low byte first whatever the host's order, and the offset need not be aligned: bytes 66 00 give
// 102.
quint16 u16_at(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 u32_at(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Printable ASCII stands for itself; any other byte, the backslash and the quotes become
// "\xNN" so that a damaged tag still reads as four recognisable units.
QStringList byte_texts(const QByteArray& bytes) {
    // One item per byte, so that a caller can reorder whole units: an escape such as \x00 is four
    // characters but one item.
    QStringList texts;
    for (const char c : bytes) {
        const auto b = static_cast<quint8>(c);
        if (b >= 0x20 && b <= 0x7e && c != '\\' && c != '\'' && c != '"')
            texts.append(QString(QLatin1Char(c)));
        else
            texts.append(QStringLiteral("\\x%1").arg(uint{b}, 2, 16, QLatin1Char('0')));
    }
    return texts;
}

// An image too short for what its header says; the caller names the file.
Failure cut_short(Failure::Cause cause, qint64 count) {
    // The count is the number of bytes obtained for a short header, but the entry's offset for a
    // short entry.
    Failure failure{Failure::Kind::ReadFailed, cause, QString()};
    failure.count = count;
    return failure;
}

// The first byte counts 1 and the second 2, but only for values of exactly 0 or 1: the pair 2, 1
// gives "0", not "2".
QString rc4_flag(quint8 first, quint8 second) {
    if (first == 1 && second == 1)
        return QStringLiteral("3");
    if (first == 0 && second == 1)
        return QStringLiteral("2");
    if (first == 1 && second == 0)
        return QStringLiteral("1");
    return QStringLiteral("0");
}

Outcome<QString> data_delay(QIODevice& image, quint32 offset, const char* entry) {
    // Checked before the seek: a buffer complains about a position past its end.
    QByteArray bytes;
    // The subtraction is done in signed 64 bits, so an offset past the end gives a negative number
    // instead of wrapping. In an image of 100 bytes offset 46 still fits, as 54 bytes remain, and
    // 47 does not.
    if (image.size() - offset >= kLoaderEntryReadSize && image.seek(offset))
        bytes = image.read(kLoaderEntryReadSize);
    // Bytes stay empty when the range test or the seek failed, so this one test covers those and a
    // short read.
    if (bytes.size() < kLoaderEntryReadSize) {
        Failure failure = cut_short(Failure::Cause::EntryCutShort, offset);
        failure.detail = QLatin1String(entry);
        return failure;
    }
    return QString::number(byte_at(bytes, kLoaderEntryReadSize - 1));
}

} // namespace

// The whole array is compared, so pass exactly five bytes; fewer, as from a tiny file, give false.
bool has_loader_magic(const QByteArray& first_bytes) {
    return first_bytes == QByteArrayLiteral("LDR f") || first_bytes == QByteArrayLiteral("BOOTf");
}

Outcome<LoaderHeader> read_loader_header(QIODevice& image) {
    // Read from the device's current position, while the entries are sought from its start: the
    // device must be seekable and stand at 0.
    const QByteArray bytes = image.read(kLoaderHeaderSize);
    if (bytes.size() < kLoaderHeaderSize) {
        Failure failure = cut_short(Failure::Cause::HeaderCutShort, bytes.size());
        failure.expected = kLoaderHeaderSize;
        return failure;
    }

    LoaderHeader header;
    header.uiTag = byte_texts(bytes.mid(0, 4)).join(QString());
    header.ussize = QString::number(u16_at(bytes, 4));
    header.dwVersion = QStringLiteral("%1.%2").arg(byte_at(bytes, 7)).arg(byte_at(bytes, 6));
    // Hexadecimal without padding: 0x01030000 becomes "0x1030000".
    header.dwMergeVersion = QStringLiteral("0x") + QString::number(u32_at(bytes, 10), 16);
    header.stReleaseTime = bytes.mid(14, 7);
    // The chip code is stored back to front.
    QStringList chip = byte_texts(bytes.mid(21, 4));
    // Reversing the items and not the joined text keeps an escaped byte readable.
    std::reverse(chip.begin(), chip.end());
    header.emSupportChip = chip.join(QString());
    header.uc471EntryCount = byte_at(bytes, 25);
    header.dw471EntryOffset = u32_at(bytes, 26);
    header.uc471EntrySize = byte_at(bytes, 30);
    header.uc472EntryCount = byte_at(bytes, 31);
    header.dw472EntryOffset = u32_at(bytes, 32);
    header.uc472EntrySize = byte_at(bytes, 36);
    header.ucLoaderEntryCount = byte_at(bytes, 37);
    header.dwLoaderEntryOffset = u32_at(bytes, 38);
    header.ucLoaderEntrySize = byte_at(bytes, 42);
    header.ucSignFlag = QString::number(byte_at(bytes, 43));
    header.ucRc4Flag = rc4_flag(byte_at(bytes, 44), byte_at(bytes, 45));

    // The entry counts are not consulted: even with a count of 0, 54 bytes must be readable at the
    // offset, or the whole header is refused.
    const Outcome<QString> delay471 = data_delay(image, header.dw471EntryOffset, "471");
    if (!delay471.ok())
        return delay471.failure();
    const Outcome<QString> delay472 = data_delay(image, header.dw472EntryOffset, "472");
    if (!delay472.ok())
        return delay472.failure();
    header.dataDelay471 = delay471.value();
    header.dataDelay472 = delay472.value();
    return header;
}

Outcome<LoaderHeader> parse_loader_header(const QByteArray& image) {
    QBuffer buffer;
    // The data is set before opening because QBuffer ignores setData while it is open.
    buffer.setData(image);
    buffer.open(QIODevice::ReadOnly);
    return read_loader_header(buffer);
}

Outcome<bool> read_loader_magic(const QString& path) {
    QFile file(path);
    if (const std::optional<Failure> refused = regular_file::open_for_reading(file))
        return *refused;
    const QByteArray first = file.read(5);
    // A file shorter than five bytes is no read error: it goes on to the test and is simply not a
    // loader.
    if (file.error() != QFileDevice::NoError)
        return Failure::of_file(Failure::Kind::ReadFailed, path, file);
    return has_loader_magic(first);
}

// An unreadable file counts as no loader here; read_loader_magic keeps the reason.
bool modify_ddr_bin::check_if_loadr_file(const QString& path) {
    const Outcome<bool> loader = read_loader_magic(path);
    return loader.ok() && loader.value();
}

Outcome<LoaderHeader> modify_ddr_bin::get_loader_param(const QString& path) {
    QFile file(path);
    if (const std::optional<Failure> refused = regular_file::open_for_reading(file))
        return *refused;
    Outcome<LoaderHeader> header = read_loader_header(file);
    if (!header.ok()) {
        Failure failure = header.failure();
        failure.subject = path;
        return failure;
    }
    return header;
}
