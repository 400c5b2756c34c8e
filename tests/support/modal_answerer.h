#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QDialog;

// One modal box or dialog as the answerer saw it before closing it.
struct SeenModal {
    QString class_name; // "QMessageBox", "QFileDialog", ...
    QString title;
    QString text;             // message box text
    int icon = 0;             // QMessageBox::Icon
    QStringList buttons;      // message box button texts
    QStringList name_filters; // file dialog
    QString directory;        // file dialog start directory
    QString status;           // the owning window's status bar message while it was open
    bool wrapped = false;     // a line of the message box text was broken to fit the box
};

// Answers modal boxes and file dialogs for a test, so nothing waits for a person. While it
// lives, a timer looks for the active modal widget, records it and closes it: message boxes
// with their default answer, file dialogs with the prepared path or a cancel.
class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    ModalAnswerer();

    // The path the next file dialogs select; empty cancels them.
    void set_file_answer(const QString& path) { file_answer_ = path; }
    // The button that message boxes offering it are answered with; others get their default.
    void set_box_answer(QMessageBox::StandardButton button) { box_answer_ = button; }

    // Fills and closes the other dialogs, such as a carry's choice of files, as a person would.
    void set_dialog_answer(std::function<void(QDialog&)> answer) {
        dialog_answer_ = std::move(answer);
    }

    const QList<SeenModal>& seen() const { return seen_; }
    QStringList texts() const;
    void clear() { seen_.clear(); }

private:
    void answer();

    QTimer timer_;
    QString file_answer_;
    QMessageBox::StandardButton box_answer_ = QMessageBox::NoButton;
    std::function<void(QDialog&)> dialog_answer_;
    QList<SeenModal> seen_;
};
