/*
 * Searches one column of a table by substring, ignoring case. Typing restarts the search at row 0
 * and Enter resumes below the current row; both run through search(), which emits a signal when
 * find_from() finds nothing. The owner of the bar answers that signal, and show_not_found()
 * displays its verdict.
 */
#include "find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace {

constexpr int kFieldWidth = 300;

} // namespace

FindBar::FindBar(QWidget* parent, QTableWidget* table, int name_column)
    : QWidget(parent)
    , table_(table)
    , name_column_(name_column)
    , field_(new QLineEdit(this))
    , note_(new QLabel(this)) {
    setObjectName(QStringLiteral("findBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    field_->setClearButtonEnabled(true);
    field_->setFixedWidth(kFieldWidth);
    row->addWidget(field_);
    row->addWidget(note_);
    row->addStretch();
    // Keys go to the focused field, not to the bar, so Escape has to be caught there.
    field_->installEventFilter(this);
    hide();
    connect(field_, &QLineEdit::textEdited, this, [this] { search(0); });
    // With no current row the table reports -1, so the search begins at row 0.
    connect(field_, &QLineEdit::returnPressed, this, [this] { search(table_->currentRow() + 1); });
}

void FindBar::open(const QString& placeholder) {
    field_->setPlaceholderText(placeholder);
    // Read before show(), so that reopening a bar already on screen emits no signal.
    const bool was_hidden = isHidden();
    show();
    if (was_hidden)
        emit opened_or_closed();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

QString FindBar::note() const {
    return note_->text();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        hide();
        emit opened_or_closed();
        table_->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::search(int first_row) {
    note_->clear();
    if (field_->text().isEmpty())
        return;
    if (!find_from(first_row))
        emit unmatched(field_->text());
}

bool FindBar::find_from(int first_row) {
    const QString wanted = field_->text();
    const int rows = table_->rowCount();
    if (wanted.isEmpty())
        return false;
    for (int step = 0; step < rows; ++step) {
        // Wraps past the end: with 5 rows and a start of 5, the first row tried is 0. The loop
        // visits each row once at most.
        const int row = (qMax(first_row, 0) + step) % rows;
        const QTableWidgetItem* name = table_->item(row, name_column_);
        if (name && name->text().contains(wanted, Qt::CaseInsensitive)) {
            // A direct call does not pass through search(), so an old note is removed here too.
            note_->clear();
            table_->setCurrentCell(row, name_column_);
            table_->scrollToItem(name, QAbstractItemView::PositionAtCenter);
            return true;
        }
    }
    return false;
}

void FindBar::show_not_found(const QString& note) {
    note_->setText(note);
    // Clears the highlight but leaves the current cell, from which the next Enter continues.
    table_->clearSelection();
}
