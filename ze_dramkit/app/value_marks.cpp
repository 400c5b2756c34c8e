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
    if (mark == Mark::None) {
        // Only a marked box has a palette of its own; an unmarked one follows the table.
        if (combo->testAttribute(Qt::WA_SetPalette))
            combo->setPalette(QPalette());
        return;
    }
    QPalette palette = combo->palette();
    for (QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
        palette.setColor(role, colour(mark));
    combo->setPalette(palette);
}

} // namespace value_marks
