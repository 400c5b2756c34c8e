/*
 * Cuts description text into its meaningful lines, numbered by their place in the raw text, so
 * error messages can name the line an editor shows.
 */
#include "formats/description_lines.h"

#include <QRegularExpression>

QList<DescriptionLine> description_lines(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QList<DescriptionLine> lines;
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < raw.size(); ++n) {
        const QString line = raw[n].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The line is trimmed and not empty here, so fields holds at least one item and no empty
        // one.
        lines.append({n + 1, line, line.split(blanks)});
    }
    return lines;
}
