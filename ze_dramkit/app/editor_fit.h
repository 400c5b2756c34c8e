#pragma once

#include "ui_ui_login_ddrparam.h"

#include <QHash>
#include <QRect>
#include <QSize>

class QMainWindow;

// The editor window's size: the form at its own size, the table (and the find bar below it)
// following the window beyond it, and a window no larger than the screen it is first shown on.
class EditorFit {
public:
    // Takes the form's geometry as it is now, its own size.
    EditorFit(QMainWindow& window, Ui_ddrparam& form, QWidget& find_bar);

    void lay_out_form();
    // The window was shown; the first time, it is fitted to its screen.
    void shown();

private:
    void capture_form_geometry();
    void fit_to_screen();

    QMainWindow& window_;
    Ui_ddrparam& form_;
    QWidget& find_bar_;
    // The form's size and the geometry of the widgets that follow the window's size.
    QSize form_size_;
    QHash<QWidget*, QRect> form_rects_;
    bool fitted_to_screen_ = false;
};
