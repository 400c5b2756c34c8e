#pragma once

#include <QList>
#include <QStringList>

// A description table as read from its CSV file: the header row and the rows of cells.
struct CsvTable {
    QStringList header;
    QList<QStringList> rows;
};
