#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The reading rule of the sample descriptions in tools/samples: a line is trimmed, blank lines
// and lines starting with '#' are skipped, and the rest is split at runs of white space.
struct DescriptionLine {
    qsizetype number = 0; // counted from 1, skipped lines included
    QString text;         // the trimmed line
    QStringList fields;
};

QList<DescriptionLine> description_lines(const QString& text);
