/*
 * Reduces CR LF and lone CR to LF, then splits there.
 */
#include "core/text_lines.h"

QString normalise_line_ends(const QString& text) {
    QString result = text;
    // Pairs go first, or CR LF would become two line ends.
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QStringList split_lines(const QString& text) {
    QStringList lines = normalise_line_ends(text).split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
