/*
 * Writes the edited values through write_image() and settles with the user whatever stops it,
 * repeating the write with a looser request when they allow it. A successful write returns its
 * result; every other way out returns nullopt after a status line, a message or a reload, so a
 * caller has nothing more to report. The fingerprint in opened_ is kept in step with the window's
 * own writes, since a stale one would make the next write look like a foreign change.
 */
#include "busy_cursor.h"
#include "editor_texts.h"
#include "failure_text.h"
#include "lock_wait_bar.h"
#include "login_ddrparam.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

// Needs a file open, as opened_ is dereferenced without a check. The request is a private copy, so
// permissions granted here end with the call. Both failure texts need a %1 for the reason.
std::optional<Written> Ui_login_ddrparam::write_opened(WriteRequest request,
                                                       const LangText& failed_status,
                                                       const LangText& failed_box) {
    while (true) {
        Outcome<Written> written = [this, &request] {
            // The lambda's scope ends the busy cursor and the wait bar before any message box
            // opens.
            BusyCursor busy;
            LockWaitBar wait_bar(*this, language);
            // Points at a local object, so it is cleared again before that object goes out of
            // scope.
            lock_wait_ = &wait_bar;
            Outcome<Written> outcome = write_image(*opened_, res_dict, request);
            lock_wait_ = nullptr;
            return outcome;
        }();
        if (written.ok()) {
            if (written.value().input_now)
                opened_->fingerprint = *written.value().input_now;
            return std::move(written.value());
        }
        const Failure& failure = written.failure();
        const QString reason = failure_text(failure, language);
        // Written: only the folder's sync failed, so the new name may not outlive a power cut.
        if (failure.kind == Failure::Kind::SyncFailed) {
            // An in-place write has changed the opened file despite the failed sync, so its
            // fingerprint is taken anew.
            if (request.target.kind == WriteTarget::Kind::InPlace) {
                const Outcome<FileFingerprint> now = FileFingerprint::of(opened_->path);
                if (now.ok())
                    opened_->fingerprint = now.value();
            }
            show_status(reason);
            show_warning_message(reason);
            return std::nullopt;
        }
        // The user's own Cancel (or close) needs no box to say what they did.
        if (failure.kind == Failure::Kind::WaitCancelled) {
            show_status(text(failed_status).arg(reason));
            // Reads and clears the flag in one step, so one request closes the window once. The
            // zero timer delays the close until control is back in the event loop, after this
            // function and its callers have returned.
            if (std::exchange(close_after_wait_, false))
                QTimer::singleShot(0, this, &QWidget::close);
            return std::nullopt;
        }
        // Asked at most once per call: after Overwrite the flag is set, and the same failure then
        // goes to the error box below.
        if (failure.kind == Failure::Kind::ChangedSinceOpened && !request.over_changed_input) {
            switch (ask_changed_on_disk(failure.subject)) {
            case ChangedAnswer::Overwrite:
                request.over_changed_input = true;
                continue;
            case ChangedAnswer::Reload:
                reopen_file();
                return std::nullopt;
            case ChangedAnswer::Cancel:
                break;
            }
            show_status(text(failed_status).arg(reason));
            return std::nullopt;
        }
        show_status(text(failed_status).arg(reason));
        if (failure.kind == Failure::Kind::VerifyMismatch &&
            request.read_back == ReadBack::Required) {
            // The one way past a maker's tool that writes a value in a form of its own: the
            // user's explicit word, never the default.
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                            text(failed_box).arg(reason), QMessageBox::Ok, this);
            QPushButton* anyway =
                box.addButton(text(editor_text::kWriteAnyway), QMessageBox::DestructiveRole);
            box.setDefaultButton(QMessageBox::Ok);
            box.exec();
            if (box.clickedButton() == anyway) {
                // Likewise granted once, as the condition above requires ReadBack::Required.
                request.read_back = ReadBack::Waived;
                continue;
            }
            return std::nullopt;
        }
        show_error_message(text(failed_box).arg(reason));
        return std::nullopt;
    }
}

Ui_login_ddrparam::ChangedAnswer Ui_login_ddrparam::ask_changed_on_disk(const QString& file) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                    text(editor_text::kChangedOnDisk).arg(file), QMessageBox::Cancel, this);
    QPushButton* overwrite =
        box.addButton(text(editor_text::kOverwrite), QMessageBox::DestructiveRole);
    QPushButton* reload = box.addButton(text(editor_text::kReload), QMessageBox::ActionRole);
    box.button(QMessageBox::Cancel)->setText(text(editor_text::kCancel));
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == overwrite)
        return ChangedAnswer::Overwrite;
    if (box.clickedButton() == reload)
        return ChangedAnswer::Reload;
    // Anything but the two explicit buttons counts as Cancel, including closing the box with
    // Escape.
    return ChangedAnswer::Cancel;
}

void Ui_login_ddrparam::reopen_file() {
    // The confirm of the field that can open it, which asks about unwritten edits first: the
    // loader field once the loader controls have closed the DDR-bin road.
    const QString path = opened_->path;
    // A disabled DDR-bin confirm button is the sign that the loader road is in use.
    if (!pushButton_db_con->isEnabled()) {
        lineEdit_loader->setText(path);
        clicked_button_ld_con();
    } else {
        lineEdit_ddrbin->setText(path);
        clicked_button_db_con();
    }
}
