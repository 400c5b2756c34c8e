#pragma once

#include "formats/ddr_bin_format.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

// The apply file that dramkit writes into a DDR bin: "name=value" lines closed by the line
// "end". Line ends may be LF or CR LF; nothing after "end" is read.
namespace toolfmt {

struct ApplyLine {
    int line = 0; // 1-based, for messages
    QString name;
    QString value;
};

std::optional<QVector<ApplyLine>> parse_apply_text(const QByteArray& text, QString* error);

// Sets the block's parameters to the applied values; on any unknown name, non-number or value
// too wide for its parameter the block is left as it was and the reason is given.
bool apply_to_block(const QVector<ApplyLine>& lines, DdrParamBlock* block, QString* error);

} // namespace toolfmt
