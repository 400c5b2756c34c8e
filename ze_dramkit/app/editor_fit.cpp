#include "find_bar.h"
#include "login_ddrparam.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>

namespace {

// The narrowest pack parameter field, and the lowest table, that the window shrinks to.
constexpr int kPackArgsMinWidth = 100;
constexpr int kTableMinHeight = 150;
constexpr int kFindBarGap = 4;

// The frame a window manager puts around a window; known once a top-level window is mapped.
QSize frame_size() {
    QSize frame;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        const QSize extra = window->frameGeometry().size() - window->geometry().size();
        frame = frame.expandedTo(extra);
    }
    return frame.expandedTo(QSize(0, 0));
}

} // namespace

void Ui_login_ddrparam::capture_form_geometry() {
    form_size_ = size();
    for (QWidget* widget :
         {static_cast<QWidget*>(tableWidget), static_cast<QWidget*>(lineEdit_pack_args),
          static_cast<QWidget*>(pushButton_return), static_cast<QWidget*>(label_ze_logo),
          static_cast<QWidget*>(pushButton_all)})
        form_rects_.insert(widget, widget->geometry());
    // Everything keeps its place down to this size: the widgets at the right stay clear of
    // the overwrite choice, and the table shows a few rows.
    const QRect logo = form_rects_.value(label_ze_logo);
    const QRect pack = form_rects_.value(lineEdit_pack_args);
    const QRect radio = radioButton->geometry();
    const int shrink_to_radio = logo.left() - radio.right() - 10;
    const int shrink_to_pack = pack.width() - kPackArgsMinWidth;
    const int width_room = qMin(shrink_to_radio, shrink_to_pack);
    const int height_room = tableWidget->height() - kTableMinHeight;
    setMinimumSize(form_size_ - QSize(width_room, height_room));
}

void Ui_login_ddrparam::lay_out_form() {
    if (form_rects_.isEmpty())
        return;
    const int dx = width() - form_size_.width();
    const int dy = height() - form_size_.height();
    const QRect table = form_rects_.value(tableWidget);
    const int bar_height = find_bar_->isHidden() ? 0 : find_bar_->sizeHint().height();
    const int reserved = bar_height ? bar_height + kFindBarGap : 0;
    tableWidget->setGeometry(table.x(), table.y(), table.width() + dx,
                             table.height() + dy - reserved);
    if (bar_height) {
        const QPoint below = centralWidget()->mapTo(
            this, QPoint(table.x(), tableWidget->geometry().bottom() + 1 + kFindBarGap));
        find_bar_->setGeometry(QRect(below, QSize(tableWidget->width(), bar_height)));
        find_bar_->raise();
    }
    // At the right: kept at their distance from the table's right edge.
    for (QWidget* widget :
         {static_cast<QWidget*>(pushButton_return), static_cast<QWidget*>(label_ze_logo),
          static_cast<QWidget*>(pushButton_all)})
        widget->move(form_rects_.value(widget).topLeft() + QPoint(dx, 0));
    const QRect pack = form_rects_.value(lineEdit_pack_args);
    lineEdit_pack_args->resize(qMax(kPackArgsMinWidth, pack.width() + dx), pack.height());
}

void Ui_login_ddrparam::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    lay_out_form();
}

void Ui_login_ddrparam::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!fitted_to_screen_) {
        fitted_to_screen_ = true;
        fit_to_screen();
    }
}

void Ui_login_ddrparam::fit_to_screen() {
    const QScreen* shown_on = screen();
    if (!shown_on)
        return;
    const QRect available = shown_on->availableGeometry();
    const QSize room = available.size() - frame_size();
    if (room.width() >= width() && room.height() >= height())
        return;
    // A smaller screen: the window takes what the screen offers, the table the rest of it.
    resize(size().boundedTo(room).expandedTo(minimumSize()));
    move(available.topLeft());
}
