#include "table_key_guard.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTableWidget>

namespace {

bool opens_list(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Down || key.key() == Qt::Key_Up)
        return modifiers == Qt::AltModifier;
    return (key.key() == Qt::Key_F4 || key.key() == Qt::Key_Space) && modifiers == Qt::NoModifier;
}

bool is_typed_text(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

TableKeyGuard::TableKeyGuard(QTableWidget* table, int name_column, int value_column)
    : QObject(table)
    , table_(table)
    , name_column_(name_column)
    , value_column_(value_column) {
    table->installEventFilter(this);
}

bool TableKeyGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress)
        return handle_key(*static_cast<QKeyEvent*>(event));
    return false;
}

bool TableKeyGuard::handle_key(const QKeyEvent& key) {
    // Ctrl+Tab leaves the table as Tab does, for the next or previous control.
    if ((key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) &&
        (key.modifiers() & Qt::ControlModifier)) {
        const bool back = key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier);
        QKeyEvent plain(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(table_, &plain);
        return true;
    }
    const int row = table_->currentRow();
    const int column = table_->currentColumn();
    if (row < 0 || column < 0)
        return false;
    if (auto* combo = qobject_cast<QComboBox*>(table_->cellWidget(row, column))) {
        if (opens_list(key)) {
            combo->showPopup();
            return true;
        }
    }
    // Space opens a list and nothing else: on a plain value it would start an edit that
    // replaces the value with a blank.
    if (key.key() == Qt::Key_Space && !(key.modifiers() & ~Qt::KeypadModifier))
        return true;
    if (!is_typed_text(key))
        return false;
    if (column == name_column_) {
        // Name cells count as editable to Qt, which then tries an edit instead of searching.
        table_->keyboardSearch(key.text());
        return true;
    }
    // Typing starts an edit only where one is allowed; anywhere else it does nothing.
    return !(column == value_column_ && value_cell_editable(row));
}

bool TableKeyGuard::value_cell_editable(int row) const {
    if (table_->cellWidget(row, value_column_))
        return false;
    const QTableWidgetItem* cell = table_->item(row, value_column_);
    return !cell || cell->flags().testFlag(Qt::ItemIsEditable);
}
