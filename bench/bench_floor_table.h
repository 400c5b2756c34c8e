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
// same combo boxes in the same font, the rows' header Fixed at the one row height (measured
// once, on a row of its own) and the columns sized to their contents once after the fill.
class FloorTable {
public:
    enum class Cells { combo_boxes, plain_items };
    // The look's least cost; both headers sized to their contents after the fill, as Qt's
    // ResizeToContents does; or both left Interactive at Qt's default sizes.
    enum class Sizing { fixed_rows, to_contents, none };

    FloorTable(const QSize& window_size, const QRect& table_geometry);

    void show_rows(const QStringList& labels, const QList<FloorRow>& rows, Cells cells,
                   Sizing sizing = Sizing::fixed_rows);
    // Grows the window and its table by `by` pixels in both directions, or shrinks them.
    void resize_by(int by);

    QWidget& window() { return window_; }
    QTableWidget& table() { return *table_; }

private:
    QWidget window_;
    QTableWidget* table_;
    int row_height_ = 0;
};

// Reads the text of every item and every combo box, as a read-back must at the least.
qsizetype read_every_text(const QTableWidget& table);
