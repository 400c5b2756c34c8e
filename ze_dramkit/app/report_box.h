#pragma once

#include <QMessageBox>

// A message box that keeps each line of its text whole as far as the screen allows: a file's
// path in a generation report stays on one line instead of breaking at a "/" or "-".
class ReportBox : public QMessageBox {
    Q_OBJECT
public:
    ReportBox(Icon icon, const QString& title, const QString& text, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void widen_to_lines();
};
