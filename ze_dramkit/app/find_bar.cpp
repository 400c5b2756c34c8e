#include "find_bar.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableWidget>

namespace {

constexpr int kWidth = 300;
constexpr int kMargin = 4;

} // namespace

FindBar::FindBar(QTableWidget* table, int name_column)
    : QLineEdit(table)
    , table_(table)
    , name_column_(name_column) {
    setClearButtonEnabled(true);
    hide();
    connect(this, &QLineEdit::textEdited, this, [this] { find_from(0); });
    connect(this, &QLineEdit::returnPressed, this, [this] { find_from(table_->currentRow() + 1); });
}

void FindBar::open() {
    // Top right, over the rows and clear of the scroll bar.
    const int right =
        table_->width() - table_->frameWidth() - kMargin -
        (table_->verticalScrollBar()->isVisible() ? table_->verticalScrollBar()->width() : 0);
    resize(kWidth, sizeHint().height());
    move(right - kWidth, table_->frameWidth() + table_->horizontalHeader()->height() + kMargin);
    show();
    raise();
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        table_->setFocus(Qt::OtherFocusReason);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FindBar::find_from(int first_row) {
    const QString wanted = text();
    const int rows = table_->rowCount();
    if (wanted.isEmpty() || rows == 0)
        return;
    for (int step = 0; step < rows; ++step) {
        const int row = (qMax(first_row, 0) + step) % rows;
        const QTableWidgetItem* name = table_->item(row, name_column_);
        if (name && name->text().contains(wanted, Qt::CaseInsensitive)) {
            table_->setCurrentCell(row, name_column_);
            table_->scrollToItem(name);
            return;
        }
    }
}
