/*
 * Polls for the active modal widget from inside the event loop that the modal itself runs. Each
 * one found is described in a SeenModal and then answered according to its kind: message box, file
 * dialog, other dialog or plain widget. The set answers stay in force for later modals until they
 * are replaced.
 */
#include "modal_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

ModalAnswerer::ModalAnswerer() {
    // A zero interval fires whenever the event loop has no other events waiting, including the
    // nested loop of an open dialog.
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::answer);
    timer_.start();
}

QStringList ModalAnswerer::texts() const {
    QStringList result;
    for (const SeenModal& modal : seen_)
        result.append(modal.text);
    return result;
}

void ModalAnswerer::answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    SeenModal record;
    record.class_name = QString::fromLatin1(modal->metaObject()->className());
    record.title = modal->windowTitle();
    // Without a parent, or when its top-level window is no QMainWindow, the status stays empty.
    if (auto* owner = qobject_cast<QMainWindow*>(
            modal->parentWidget() ? modal->parentWidget()->window() : nullptr))
        record.status = owner->statusBar()->currentMessage();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        record.text = box->text();
        record.icon = box->icon();
        // Laid out at the label's width, the text takes more height than unbounded when a line
        // was broken.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            record.wrapped =
                label->wordWrap() && label->heightForWidth(label->contentsRect().width()) >
                                         label->heightForWidth(QWIDGETSIZE_MAX / 2);
        for (QAbstractButton* button : box->buttons())
            record.buttons.append(button->text());
        // Recorded before answering, so code that the click sets off already finds the entry.
        seen_.append(record);
        // No button is found when the box lacks the chosen one or none was chosen; the box then
        // ends with the code Ok.
        if (QAbstractButton* answer = box->button(box_answer_))
            answer->click();
        else
            box->done(QMessageBox::Ok);
        return;
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        record.name_filters = dialog->nameFilters();
        record.directory = dialog->directory().path();
        seen_.append(record);
        if (file_answer_.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(file_answer_);
            // QFileDialog::accept is protected, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        }
        return;
    }
    seen_.append(record);
    // The callback has to close the dialog; one left open is recorded and answered again at a
    // later tick.
    if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog_answer_) {
        dialog_answer_(*dialog);
        return;
    }
    modal->close();
}
