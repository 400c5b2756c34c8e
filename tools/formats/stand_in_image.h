#pragma once

#include "formats/ddr_bin_format.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Images for samples and test fixtures: the opaque init code is stand-in bytes, reproducible
// from a seed text, so a description always gives the same image.
namespace toolfmt {

// Pseudo-random bytes that never contain the first byte of the DDR block marker, so a
// parameter block is only ever found where it was put.
QByteArray stand_in_code(qsizetype size, const QString& seed);

// Init code, the parameter block, more init code.
std::optional<QByteArray> build_ddr_bin(const QVector<DdrParam>& params, qsizetype code_before,
                                        qsizetype code_after, const QString& seed, QString* error);

} // namespace toolfmt
