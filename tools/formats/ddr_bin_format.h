#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

// The parameter block of a DDR bin: the init code around it is opaque, the block is found by
// its marker. Layout (little-endian): marker, version, count, entries length, the entries
// (name length, name, width in bytes, notation, value), then a CRC32 over all of it.
namespace toolfmt {

inline constexpr char kDdrBlockMarker[] = "ZKDDRPRM";
inline constexpr int kDdrBlockMarkerSize = 8;
inline constexpr quint16 kDdrBlockVersion = 1;
inline constexpr int kDdrBlockHeadSize = kDdrBlockMarkerSize + 2 + 2 + 4;
inline constexpr int kDdrNameMaxLength = 63;

enum class Notation : quint8 { Decimal = 0, Hexadecimal = 1 };

struct DdrParam {
    QString name;
    int width_bits = 32; // 8, 16 or 32
    Notation notation = Notation::Decimal;
    quint32 value = 0;
};

struct DdrParamBlock {
    qsizetype offset = 0; // of the marker within the image
    qsizetype size = 0;   // from the marker to the end of the CRC
    QVector<DdrParam> params;
    QVector<qsizetype> value_offsets; // within the image, one per parameter
    quint32 crc = 0;
};

// The value as the dump shows it: decimal, or "0x" and lower-case hexadecimal digits.
QString format_value(const DdrParam& param);

// Finds the first marker and verifies the block behind it; no value and the reason otherwise.
std::optional<DdrParamBlock> read_param_block(const QByteArray& image, QString* error);

// A complete block for these parameters; no value when a name or width cannot be stored.
std::optional<QByteArray> build_param_block(const QVector<DdrParam>& params, QString* error);

// Writes every parameter's value of the block into the image and seals it with a new CRC.
void store_values(QByteArray* image, DdrParamBlock* block);

// The dump file text: one "name=value" line per parameter in block order, each ended by LF.
QByteArray dump_text(const DdrParamBlock& block);

} // namespace toolfmt
