#pragma once

#include "core/failure.h"
#include "image/modify_ddr_bin.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>
#include <optional>

// Writing the parameter apply file, the set that the DDR-bin tool is to put into a DDR bin.
// Both parameter text files are read back with read_param_text and param_lines.
namespace ddr_param_file {

using ParamLine = QPair<QStringView, QStringView>;

// Name and value of every line that holds a '=', as views into the text, in file order and
// repeats included. CR LF, LF and a lone CR each end a line.
QList<ParamLine> param_lines(QStringView text);

// The text of a parameter file; empty when unreadable. Bytes that are not UTF-8 become the
// reserved code points U+DC80..U+DCFF, which param_bytes turns back into the same bytes.
QString read_param_text(const QString& path);
QString param_text(const QByteArray& bytes);
QByteArray param_bytes(QStringView text);

// One "name=value" line per entry in the set's order, then "end" without a line end.
QString apply_text(const DdrParamSet& params);

// Writes the apply text in text mode (CR LF on Windows), every write checked.
std::optional<Failure> write_apply_file(const QString& path, const DdrParamSet& params);

} // namespace ddr_param_file
