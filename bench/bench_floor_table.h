#pragma once

#include "image/modify_ddr_bin.h"
#include "params/description_view.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTableWidget;

// One table row with every decision already taken: what the parameter table puts in it.
struct FloorRow {
    QString name;
    QString value;
    QString effective; // as shown: "|" for an options row
    QString unit;
    QString description;
    bool has_value = false;
    bool fixed = false;
    QStringList options; // empty unless the row gets a combo box
};

QList<FloorRow> floor_rows(const DescriptionView& view, const DdrParamSet& values);

// The least a window does to show the parameter table's rows with the parameter table's look:
// a table of the editor's table size in a window of the editor's size, the same items and the
// same combo boxes in the same font, both headers Interactive and sized to their contents in
// one pass after the fill.
class FloorTable {
public:
    enum class Cells { combo_boxes, plain_items };
    // Sized to their contents after the fill, or left at Qt's default sizes.
    enum class Sizing { to_contents, none };

    FloorTable(const QSize& window_size, const QRect& table_geometry);

    void show_rows(const QStringList& labels, const QList<FloorRow>& rows, Cells cells,
                   Sizing sizing = Sizing::to_contents);

    QWidget& window() { return window_; }
    QTableWidget& table() { return *table_; }

private:
    QWidget window_;
    QTableWidget* table_;
};

// Reads the text of every item and every combo box, as a read-back must at the least.
qsizetype read_every_text(const QTableWidget& table);
