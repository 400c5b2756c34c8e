/*
 * Turns apply text into name and value strings, then sets them on a parsed parameter block.
 * parse_apply_text checks only the shape of the lines; apply_to_block resolves the names and
 * converts each value by its parameter's width. Both stop at the first problem, and the line
 * number kept in each ApplyLine lets the second stage point back into the text.
 */
#include "formats/apply_file.h"

#include "formats/whole_number.h"

#include <QHash>

namespace toolfmt {

std::optional<QVector<ApplyLine>> parse_apply_text(const QByteArray& text, QString* error) {
    QVector<ApplyLine> lines;
    QList<QByteArray> raw_lines = text.split('\n');
    // What follows the last line end is a line only when it holds something.
    if (raw_lines.last().isEmpty())
        raw_lines.removeLast();
    for (qsizetype i = 0; i < raw_lines.size(); ++i) {
        QByteArray raw = raw_lines[i];
        if (raw.endsWith('\r'))
            raw.chop(1);
        // The match is exact: "end " with a trailing space has no '=' and is refused below, as is
        // a blank line.
        if (raw == "end")
            return lines;
        // The first '=' splits the line, so "a=b=c" gives the name "a" and the value "b=c".
        const qsizetype equals = raw.indexOf('=');
        if (equals < 0) {
            *error = QStringLiteral("line %1 of the apply file is not name=value: '%2'")
                         .arg(i + 1)
                         .arg(QString::fromUtf8(raw));
            return std::nullopt;
        }
        lines.append({static_cast<int>(i + 1), QString::fromUtf8(raw.left(equals)),
                      QString::fromUtf8(raw.mid(equals + 1))});
    }
    *error = QStringLiteral("the apply file has no closing line 'end'");
    return std::nullopt;
}

bool apply_to_block(const QVector<ApplyLine>& lines, DdrParamBlock* block, QString* error) {
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < block->params.size(); ++i)
        index.insert(block->params[i].name, i);

    QVector<DdrParam> updated = block->params;
    for (const ApplyLine& line : lines) {
        const auto found = index.constFind(line.name);
        if (found == index.constEnd()) {
            *error = QStringLiteral("line %1: '%2' is not a parameter of this DDR bin")
                         .arg(line.line)
                         .arg(line.name);
            return false;
        }
        // When a name is given twice, the later line wins.
        DdrParam& param = updated[*found];
        QString why;
        const std::optional<quint32> value = parse_whole_number(line.value, param.width_bits, &why);
        if (!value) {
            *error = QStringLiteral("line %1: %2: %3").arg(line.line).arg(line.name, why);
            return false;
        }
        param.value = *value;
    }
    block->params = updated;
    return true;
}

} // namespace toolfmt
