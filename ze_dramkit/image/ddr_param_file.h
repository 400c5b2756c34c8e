#pragma once

#include "core/failure.h"
#include "image/modify_ddr_bin.h"

#include <QString>
#include <QStringView>
#include <optional>

// Writing the parameter apply file, the set that the DDR-bin tool is to put into a DDR bin.
// Both parameter text files are read back with read_param_text and for_each_param_line.
namespace ddr_param_file {

// Calls `line(name, value)` for every line that holds a '=', with views into the text, in
// file order and repeats included; CR LF, LF and a lone CR each end a line.
template <typename Line> void for_each_param_line(QStringView text, Line&& line) {
    const char16_t* const end = text.utf16() + text.size();
    const char16_t* at = text.utf16();
    while (at < end) {
        const char16_t* const start = at;
        const char16_t* equals = nullptr;
        for (; at < end && *at != u'\n' && *at != u'\r'; ++at) {
            if (*at == u'=' && !equals)
                equals = at;
        }
        if (equals)
            line(QStringView(start, equals), QStringView(equals + 1, at));
        if (at + 1 < end && at[0] == u'\r' && at[1] == u'\n')
            ++at;
        ++at;
    }
}

// The text of a parameter file; empty when unreadable. Bytes that are not UTF-8 become the
// reserved code points U+DC80..U+DCFF, which param_bytes turns back into the same bytes.
QString read_param_text(const QString& path);
QString param_text(const QByteArray& bytes);
QByteArray param_bytes(QStringView text);

// One "name=value" line per entry in the set's order, then "end" without a line end.
QString apply_text(const DdrParamSet& params);
// The same lines without the closing "end".
QString param_lines(const DdrParamSet& params);

// What zdk export writes: the first line "# zdk export", the name=value lines, the last line
// "end". Neither holds '=', so every reader of parameter files skips them; the last one tells
// an export that was cut short (a full disk under a shell's redirection) from a whole one.
inline constexpr char kExportFirstLine[] = "# zdk export";
QString export_text(const DdrParamSet& params);
// The name=value lines of a saved set: an export's lines between its first and last line, or
// nothing when it begins as an export does and lacks the last; a file that does not begin so
// (written by hand) as it stands.
std::optional<QByteArray> saved_lines(const QByteArray& bytes);

// Writes the apply text in text mode (CR LF on Windows), every write checked.
std::optional<Failure> write_apply_file(const QString& path, const QString& apply_text);

} // namespace ddr_param_file
