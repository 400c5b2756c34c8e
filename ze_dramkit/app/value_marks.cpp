#include "value_marks.h"

#include <QBrush>
#include <QComboBox>
#include <QTableWidgetItem>

namespace value_marks {

QColor colour(Mark mark) {
    switch (mark) {
    case Mark::Changed:
        return QColor(255, 226, 138);
    case Mark::OutOfRange:
        return QColor(255, 150, 140);
    case Mark::Conflict:
        return QColor(214, 178, 255);
    case Mark::Compared:
        return QColor(168, 212, 255);
    case Mark::None:
        break;
    }
    return QColor();
}

void show(QTableWidgetItem& cell, QComboBox* combo, Mark mark, const QString& tooltip) {
    const bool unmarked = !cell.data(Qt::BackgroundRole).isValid() && cell.toolTip().isEmpty();
    if (mark == Mark::None && tooltip.isEmpty() && unmarked)
        return;
    cell.setData(Qt::BackgroundRole, mark == Mark::None ? QVariant() : QBrush(colour(mark)));
    cell.setToolTip(tooltip);
    if (!combo)
        return;
    combo->setToolTip(tooltip);
    // The style draws a box's palette colour as a faint gradient; a flat background shows the
    // mark as strongly as on a plain cell. Only a marked box carries a style sheet.
    // A style sheet set or taken away drops the font the box took from the table, so the box
    // keeps it as its own.
    const QFont font = combo->font();
    if (mark == Mark::None) {
        if (!combo->styleSheet().isEmpty()) {
            combo->setStyleSheet(QString());
            combo->setFont(font);
        }
        return;
    }
    // A border of its own is what makes the style paint the background flat.
    combo->setStyleSheet(
        QStringLiteral(
            "QComboBox { background-color: %1; border: 1px solid %2; padding-left: 3px; }")
            .arg(colour(mark).name(), colour(mark).darker(150).name()));
    combo->setFont(font);
}

} // namespace value_marks
