#include "bench_floor_table.h"

#include "app/empty_delegate.h"
#include "params/effective_value.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>

namespace {

// A combo box shown in a cell asks to be repainted before the table has placed it; handing
// that request to the viewport paints all boxes in one pass instead of one by one, each
// weighed against every other box. The editor's boxes no longer do (it pays only above the
// users' sizes), but the floor stays the least a table with boxes can cost.
class FloorComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::UpdateLater && parentWidget()) {
            parentWidget()->update(geometry());
            return true;
        }
        return QComboBox::event(event);
    }
};

} // namespace

QList<FloorRow> floor_rows(const DescriptionView& view, const DdrParamSet& values) {
    QList<FloorRow> rows;
    for (const QStringList& cells : view.rows) {
        FloorRow row;
        row.name = cells.at(0);
        const QString& effective = cells.at(2);
        const bool options = effective_value::is_options(effective);
        row.effective = options ? QStringLiteral("|") : effective;
        row.unit = cells.at(3);
        row.description = cells.at(4);
        row.has_value = values.contains(row.name);
        if (row.has_value) {
            row.value = values.value(row.name);
            if (options) {
                row.options = effective_value::options(effective);
                if (!row.options.contains(row.value))
                    row.options.append(row.value);
            }
            row.fixed = !options && effective_value::is_fixed(effective);
        }
        rows.append(row);
    }
    return rows;
}

FloorTable::FloorTable(const QSize& window_size, const QRect& table_geometry)
    : table_(new QTableWidget(&window_)) {
    window_.resize(window_size);
    table_->setGeometry(table_geometry);
    table_->setAlternatingRowColors(true);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Combo boxes made inside the viewport take its font as they are born; a font set on a
    // combo box afterwards would build its popup at once.
    table_->viewport()->setFont(QFont(QStringLiteral("Times"), 12, QFont::Black));
    table_->setWordWrap(false);
    auto* no_editor = new EmptyDelegate(table_);
    for (int column = 0; column < 5; ++column) {
        if (column != 1)
            table_->setItemDelegateForColumn(column, no_editor);
    }
    // The one row height: a row with a value cell, a combo box and a Chinese description,
    // sized to its contents.
    table_->setColumnCount(5);
    table_->setRowCount(1);
    auto* value = new QTableWidgetItem(QStringLiteral("0x0"));
    value->setFont(table_->viewport()->font());
    table_->setItem(0, 1, value);
    auto* combo = new QComboBox(table_->viewport());
    combo->addItems({QStringLiteral("0"), QStringLiteral("0x0")});
    table_->setCellWidget(0, 1, combo);
    table_->setItem(0, 4, new QTableWidgetItem(QStringLiteral("参数说明，Ag —— Ω")));
    table_->resizeRowToContents(0);
    row_height_ = table_->rowHeight(0);
    table_->setRowCount(0);
    window_.show();
}

void FloorTable::resize_by(int by) {
    window_.resize(window_.size() + QSize(by, by));
    table_->resize(table_->size() + QSize(by, by));
}

void FloorTable::show_rows(const QStringList& labels, const QList<FloorRow>& rows, Cells cells,
                           Sizing sizing) {
    QTableWidget& table = *table_;
    table.setRowCount(0);
    QHeaderView& row_header = *table.verticalHeader();
    QHeaderView& columns = *table.horizontalHeader();
    const QHeaderView::ResizeMode mode =
        sizing == Sizing::fixed_rows ? QHeaderView::Fixed : QHeaderView::Interactive;
    row_header.setSectionResizeMode(mode);
    columns.setSectionResizeMode(mode);
    row_header.setMinimumSectionSize(sizing == Sizing::none ? -1 : row_height_);
    if (sizing == Sizing::fixed_rows)
        row_header.setDefaultSectionSize(row_height_);
    else
        row_header.resetDefaultSectionSize();
    // Combo boxes shown in a shown viewport ask the X server where the pointer is, one by one;
    // shown with the viewport they do not. The editor fills its table so too.
    table.viewport()->hide();
    table.setColumnCount(static_cast<int>(labels.size()));
    table.setRowCount(static_cast<int>(rows.size()));
    table.setHorizontalHeaderLabels(labels);
    const QFont font = table.viewport()->font();
    for (int r = 0; r < rows.size(); ++r) {
        const FloorRow& row = rows.at(r);
        table.setItem(r, 0, new QTableWidgetItem(row.name));
        if (row.has_value) {
            auto* item = new QTableWidgetItem(row.value);
            item->setFont(font);
            table.setItem(r, 1, item);
            if (!row.options.isEmpty() && cells == Cells::combo_boxes) {
                auto* combo = new FloorComboBox(table.viewport());
                combo->addItems(row.options);
                combo->setCurrentText(row.value);
                table.setCellWidget(r, 1, combo);
            } else if (row.fixed) {
                item->setFlags(Qt::ItemIsEnabled);
            }
        }
        table.setItem(r, 2, new QTableWidgetItem(row.effective));
        table.setItem(r, 3, new QTableWidgetItem(row.unit));
        table.setItem(r, 4, new QTableWidgetItem(row.description));
    }
    table.viewport()->show();
    if (sizing == Sizing::none)
        return;
    // The mode sizes the columns with the last one stretching, as the editor's do.
    columns.setSectionResizeMode(QHeaderView::ResizeToContents);
    columns.length();
    columns.setSectionResizeMode(mode);
    if (sizing == Sizing::to_contents)
        table.resizeRowsToContents();
}

qsizetype read_every_text(const QTableWidget& table) {
    qsizetype length = 0;
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c) {
            if (const QTableWidgetItem* item = table.item(r, c))
                length += item->text().size();
        }
        if (auto* combo = qobject_cast<QComboBox*>(table.cellWidget(r, 1)))
            length += combo->currentText().size();
    }
    return length;
}
