#include "editor_fit.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>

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

EditorFit::EditorFit(QMainWindow& window, Ui_ddrparam& form, QWidget& find_bar)
    : window_(window)
    , form_(form)
    , find_bar_(find_bar) {
    capture_form_geometry();
}

void EditorFit::capture_form_geometry() {
    form_size_ = window_.size();
    for (QWidget* widget :
         {static_cast<QWidget*>(form_.tableWidget), static_cast<QWidget*>(form_.lineEdit_pack_args),
          static_cast<QWidget*>(form_.pushButton_return),
          static_cast<QWidget*>(form_.label_ze_logo), static_cast<QWidget*>(form_.pushButton_all)})
        form_rects_.insert(widget, widget->geometry());
    // Everything keeps its place down to this size: the widgets at the right stay clear of
    // the overwrite choice, and the table shows a few rows.
    const QRect logo = form_rects_.value(form_.label_ze_logo);
    const QRect pack = form_rects_.value(form_.lineEdit_pack_args);
    const QRect radio = form_.radioButton->geometry();
    const int shrink_to_radio = logo.left() - radio.right() - 10;
    const int shrink_to_pack = pack.width() - kPackArgsMinWidth;
    const int width_room = qMin(shrink_to_radio, shrink_to_pack);
    const int height_room = form_.tableWidget->height() - kTableMinHeight;
    window_.setMinimumSize(form_size_ - QSize(width_room, height_room));
}

void EditorFit::lay_out_form() {
    const int dx = window_.width() - form_size_.width();
    const int dy = window_.height() - form_size_.height();
    const QRect table = form_rects_.value(form_.tableWidget);
    const int bar_height = find_bar_.isHidden() ? 0 : find_bar_.sizeHint().height();
    const int reserved = bar_height ? bar_height + kFindBarGap : 0;
    form_.tableWidget->setGeometry(table.x(), table.y(), table.width() + dx,
                                   table.height() + dy - reserved);
    if (bar_height) {
        const QPoint below = window_.centralWidget()->mapTo(
            &window_, QPoint(table.x(), form_.tableWidget->geometry().bottom() + 1 + kFindBarGap));
        find_bar_.setGeometry(QRect(below, QSize(form_.tableWidget->width(), bar_height)));
        find_bar_.raise();
    }
    // At the right: kept at their distance from the table's right edge.
    for (QWidget* widget :
         {static_cast<QWidget*>(form_.pushButton_return),
          static_cast<QWidget*>(form_.label_ze_logo), static_cast<QWidget*>(form_.pushButton_all)})
        widget->move(form_rects_.value(widget).topLeft() + QPoint(dx, 0));
    const QRect pack = form_rects_.value(form_.lineEdit_pack_args);
    form_.lineEdit_pack_args->resize(qMax(kPackArgsMinWidth, pack.width() + dx), pack.height());
}

void EditorFit::shown() {
    if (!fitted_to_screen_) {
        fitted_to_screen_ = true;
        fit_to_screen();
    }
}

void EditorFit::fit_to_screen() {
    const QScreen* shown_on = window_.screen();
    if (!shown_on)
        return;
    const QRect available = shown_on->availableGeometry();
    const QSize room = available.size() - frame_size();
    if (room.width() >= window_.width() && room.height() >= window_.height())
        return;
    // A smaller screen: the window takes what the screen offers, the table the rest of it.
    window_.resize(window_.size().boundedTo(room).expandedTo(window_.minimumSize()));
    window_.move(available.topLeft());
}
