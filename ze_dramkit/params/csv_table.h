#pragma once

#include <QList>
#include <QStringList>

// A description table as read from its CSV file: the header row and the rows of cells.
struct CsvTable {
    QStringList header;
    QList<QStringList> rows;
    // False when the text the table was read from held no replacement character, so that no
    // cell needs looking at for one; a table made otherwise may hold some.
    bool may_hold_replacement = true;
};
