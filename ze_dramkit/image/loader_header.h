#pragma once

#include "core/failure.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

// The loader header record: the first 46 bytes of a loader image and the data delay of its
// first 471 and 472 entries. Text fields hold exactly the texts the pack options are built of.
struct LoaderHeader {
    QString uiTag;          // four characters, "LDR " or "BOOT"
    QString ussize;         // header size, decimal
    QString dwVersion;      // "<major>.<minor>" from bytes 7 and 6
    QString dwMergeVersion; // "0x" and lower-case hexadecimal
    QByteArray stReleaseTime;
    QString emSupportChip; // chip code, bytes 24..21
    quint8 uc471EntryCount = 0;
    quint32 dw471EntryOffset = 0;
    quint8 uc471EntrySize = 0;
    quint8 uc472EntryCount = 0;
    quint32 dw472EntryOffset = 0;
    quint8 uc472EntrySize = 0;
    quint8 ucLoaderEntryCount = 0;
    quint32 dwLoaderEntryOffset = 0;
    quint8 ucLoaderEntrySize = 0;
    QString ucSignFlag;
    QString ucRc4Flag;    // "0".."3"
    QString dataDelay471; // record key "471_dwDataDelay"
    QString dataDelay472; // record key "472_dwDataDelay"
};

// The fixed header is this long; each entry is read up to its data delay byte.
inline constexpr qint64 kLoaderHeaderSize = 46;
inline constexpr qint64 kLoaderEntryReadSize = 54;

// True for the first five bytes "LDR f" or "BOOTf": a known tag and a 102-byte header.
bool has_loader_magic(const QByteArray& first_bytes);

// The loader test of the file at `path`, or why the file could not be read for it.
Outcome<bool> read_loader_magic(const QString& path);

// Reads the header and the data delays of the first 471 and 472 entries from a loader image
// opened for reading. ReadFailed, without a subject, when the image is too short; the cause
// says where.
Outcome<LoaderHeader> read_loader_header(QIODevice& image);

// The same read on an image held in memory.
Outcome<LoaderHeader> parse_loader_header(const QByteArray& image);
