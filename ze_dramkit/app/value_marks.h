#pragma once

#include <QColor>
#include <QString>

class QComboBox;
class QTableWidgetItem;

// How a value cell shows that it will change the file, or that it lies outside its range:
// by its background (on options rows the combo box's own) and a tooltip, never by its font.
namespace value_marks {

// Conflict: a carried board change that the new release changed too; Compared: a value that
// differs from the image compared with.
enum class Mark { None, Changed, OutOfRange, Conflict, Compared };

QColor colour(Mark mark);

// Gives the cell, and the combo box over it when there is one, the mark's background and
// the tooltip; Mark::None with an empty tooltip takes both away.
void show(QTableWidgetItem& cell, QComboBox* combo, Mark mark, const QString& tooltip);

} // namespace value_marks
