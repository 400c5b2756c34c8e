#pragma once

#include <QString>
#include <QStringList>

// Line ends as the tools and the parameter files write them: LF, CR LF or a lone CR.

// Every line end form read as "\n".
QString normalise_line_ends(const QString& text);

// The lines of a text, at LF, CR LF and lone CR. A non-empty last piece without a line end is
// a line too; only the empty piece after a final line end is dropped.
QStringList split_lines(const QString& text);
