#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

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
