/*
 * Filling a parameter table is split in two here: bare_rows takes each decision from the
 * description rows and the parameter set, and fill_bare_table only turns the finished rows into
 * items, combo boxes and header settings. read_every_text walks the cells that fill left, and
 * settle drains the event queue so that work a fill has posted is done before the caller goes on.
 * Nothing is kept between calls; the table passed in holds all the state.
 */
#include "bench_bare_table.h"

#include "params/effective_value.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>

QList<BareRow> bare_rows(const DescriptionView& view, const DdrParamSet& values) {
    QList<BareRow> rows;
    // Each description row needs at least five cells, since at() does not check the index in
    // release builds; the cell at index 1 is not used.
    for (const QStringList& cells : view.rows) {
        BareRow row;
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
                // A combo box that is not editable ignores setCurrentText for a text it lacks, so
                // a value outside the list is appended: options 1 and 2 with value 3 become 1, 2,
                // 3.
                if (!row.options.contains(row.value))
                    row.options.append(row.value);
            }
            row.fixed = !options && effective_value::is_fixed(effective);
        }
        rows.append(row);
    }
    return rows;
}

void fill_bare_table(QTableWidget& table, const QStringList& labels, const QList<BareRow>& rows,
                     QAbstractItemDelegate* no_editor) {
    table.setRowCount(0);
    table.clear();
    table.setColumnCount(static_cast<int>(labels.size()));
    table.setRowCount(static_cast<int>(rows.size()));
    // clear() above removed the header items too, and labels only land on columns that exist, so
    // this follows setColumnCount.
    table.setHorizontalHeaderLabels(labels);
    const QFont font(QStringLiteral("Times"), 12, QFont::Black);
    for (int r = 0; r < rows.size(); ++r) {
        const BareRow& row = rows.at(r);
        table.setItem(r, 0, new QTableWidgetItem(row.name));
        if (row.has_value) {
            auto* item = new QTableWidgetItem(row.value);
            item->setFont(font);
            table.setItem(r, 1, item);
            if (!row.options.isEmpty()) {
                auto* combo = new QComboBox;
                combo->addItems(row.options);
                combo->setCurrentText(row.value);
                combo->setFont(font);
                table.setCellWidget(r, 1, combo);
            } else if (row.fixed) {
                item->setFlags(Qt::ItemIsEnabled);
            }
        }
        table.setItem(r, 2, new QTableWidgetItem(row.effective));
        table.setItem(r, 3, new QTableWidgetItem(row.unit));
        table.setItem(r, 4, new QTableWidgetItem(row.description));
    }
    table.horizontalHeader()->setStretchLastSection(true);
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table.verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table.setAlternatingRowColors(true);
    // A null delegate returns column 1 to the table's own delegate, which can edit. The table does
    // not own no_editor.
    for (int column = 0; column < table.columnCount(); ++column)
        table.setItemDelegateForColumn(column, column == 1 ? nullptr : no_editor);
}

qsizetype read_every_text(const QTableWidget& table) {
    qsizetype length = 0;
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c) {
            if (const QTableWidgetItem* item = table.item(r, c))
                length += item->text().size();
        }
        // The item under a combo box was already counted, so such a row adds its value twice.
        if (auto* combo = qobject_cast<QComboBox*>(table.cellWidget(r, 1)))
            length += combo->currentText().size();
    }
    return length;
}

void settle() {
    QApplication::processEvents();
    // processEvents does not reliably deliver deferred deletes, so they are sent by hand; the last
    // pass handles what they posted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}
