#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

// A loader image: a 102-byte header, the 471, 472 and loader entry tables, the component data
// and a CRC32 over everything before it. Every number is little-endian.
namespace toolfmt {

inline constexpr int kLoaderHeaderSize = 0x66;
inline constexpr int kLoaderEntrySize = 57;
inline constexpr int kEntryNameMaxLength = 20;
inline constexpr int kEntryDelayOffset = 53;

enum class EntryKind : quint32 { Entry471 = 1, Entry472 = 2, Loader = 4 };

struct LoaderComponent {
    QString name; // entry name, up to 20 characters; unpacked as <name>.bin
    quint8 delay = 0;
    QByteArray data;
};

struct LoaderImage {
    QByteArray tag = "BOOT"; // "BOOT" or "LDR "
    quint8 version_major = 1;
    quint8 version_minor = 0;
    quint32 merge_version = 0;
    QDateTime release_time;
    QString family = QStringLiteral("ZE"); // two letters, kept beside the header's chip code
    QString chip_code;                     // four characters, stored in reverse
    quint8 sign_flag = 0;
    quint8 rc4_first = 0; // header bytes 44 and 45
    quint8 rc4_second = 0;
    QVector<LoaderComponent> entries_471;
    QVector<LoaderComponent> entries_472;
    QVector<LoaderComponent> loaders;
};

// The two RC4 flag bytes for the flag 0..3 of the pack option -r, and back: 3 sets both,
// 2 only the second, 1 only the first.
void set_rc4_flag(LoaderImage* image, int flag);
int rc4_flag(const LoaderImage& image);

// The image as bytes; no value when a tag, code or entry name cannot be stored.
std::optional<QByteArray> build_loader(const LoaderImage& image, QString* error);

// Verifies tag, header size, every table and component within the file and the CRC.
std::optional<LoaderImage> read_loader(const QByteArray& bytes, QString* error);

// Printable ASCII without the backslash and the quotes: what a tag or chip code may hold.
bool plain_ascii(const QString& text);

} // namespace toolfmt
