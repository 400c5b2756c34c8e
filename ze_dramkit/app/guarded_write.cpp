#include "guarded_write.h"

#include "busy_cursor.h"
#include "caller_dir.h"
#include "core/console_trace.h"
#include "editor_notifier.h"
#include "editor_texts.h"
#include "failure_text.h"
#include "lock_wait_bar.h"
#include "report_box.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

GuardedWrite::GuardedWrite(ImageEdit& edit, EditorNotifier& notifier, QMainWindow& parent,
                           std::function<void()> reopen)
    : edit_(edit)
    , notifier_(notifier)
    , parent_(parent)
    , reopen_(std::move(reopen)) {}

bool GuardedWrite::cancel_wait_before_close() {
    if (!lock_wait_)
        return false;
    lock_wait_->cancel();
    close_after_wait_ = true;
    return true;
}

QStringList GuardedWrite::problem_lines() const {
    QStringList lines;
    for (const EditProblem& problem : edit_.problems()) {
        if (waiver_of(problem.kind) != Waiver::ValueQuestion)
            continue;
        const LangText* line = &editor_text::kOutOfRangeLine;
        switch (problem.kind) {
        case EditProblem::Kind::NotListed:
            line = &editor_text::kNotAnOptionLine;
            break;
        case EditProblem::Kind::Notation:
            line = &editor_text::kNotANumberLine;
            break;
        case EditProblem::Kind::Fixed:
            line = &editor_text::kFixedValueLine;
            break;
        default:
            break;
        }
        lines.append(notifier_.text(*line).arg(problem.name, problem.value, problem.rule));
    }
    return lines;
}

bool GuardedWrite::confirm_invalid_values(QList<Waiver>& waived) {
    // The loader's chip was warned of when it was opened; the window goes on as it always did.
    waived = {Waiver::ChipWarning};
    for (const EditProblem& problem : edit_.problems()) {
        // A row never shown, or shown under another type, stops the write as the read-back
        // stops at a shown one.
        if (problem.kind == EditProblem::Kind::ControlCharacter) {
            notifier_.show_status(notifier_.text(editor_text::kControlCharacter).arg(problem.name));
            return false;
        }
        if (waiver_of(problem.kind) == Waiver::None) {
            notifier_.show_status(notifier_.text(editor_text::kInvalidValue)
                                      .arg(problem.name, problem.value, problem.rule));
            return false;
        }
    }
    const QStringList lines = problem_lines();
    if (lines.isEmpty())
        return true;
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Warning"),
        notifier_.text(editor_text::kInvalidValuesQuestion).arg(lines.join(QLatin1Char('\n'))),
        QMessageBox::Yes | QMessageBox::Cancel, &parent_);
    box.button(QMessageBox::Yes)->setText(notifier_.text(editor_text::kWriteAnyway));
    box.button(QMessageBox::Cancel)->setText(notifier_.text(editor_text::kCancel));
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Yes)) {
        waived.append(Waiver::ValueQuestion);
        return true;
    }
    notifier_.show_status(notifier_.text(editor_text::kNotWritten));
    return false;
}

QString GuardedWrite::report_with_invalid(const QString& report) const {
    const QStringList lines = problem_lines();
    if (lines.isEmpty())
        return report;
    return report + (report.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")) +
           lines.join(QLatin1Char('\n'));
}

std::optional<Written> GuardedWrite::write_opened(WriteRequest request, const QList<Waiver>& waived,
                                                  const LangText& failed_status,
                                                  const LangText& failed_box) {
    while (true) {
        Outcome<Written> written = [this, &request, &waived] {
            BusyCursor busy;
            LockWaitBar wait_bar(parent_, notifier_.window_language());
            lock_wait_ = &wait_bar;
            WritePlan plan = plan_write(edit_, request);
            plan.waived = waived;
            Outcome<Written> outcome = write_image(edit_, plan);
            lock_wait_ = nullptr;
            return outcome;
        }();
        if (written.ok()) {
            if (written.value().input_now)
                edit_.input_rewritten(*written.value().input_now);
            return std::move(written.value());
        }
        const Failure& failure = written.failure();
        const QString reason = failure_text(failure, notifier_.window_language());
        // Written: only the folder's sync failed, so the new name may not outlive a power cut.
        if (failure.kind == Failure::Kind::SyncFailed) {
            if (request.target.kind == WriteTarget::Kind::InPlace) {
                const Outcome<FileFingerprint> now = FileFingerprint::of(edit_.image().path);
                if (now.ok())
                    edit_.input_rewritten(now.value());
            }
            notifier_.show_status(reason);
            notifier_.show_warning_message(reason);
            return std::nullopt;
        }
        // The user's own Cancel (or close) needs no box to say what they did.
        if (failure.kind == Failure::Kind::WaitCancelled) {
            notifier_.show_status(notifier_.text(failed_status).arg(reason));
            if (std::exchange(close_after_wait_, false))
                QTimer::singleShot(0, &parent_, &QWidget::close);
            return std::nullopt;
        }
        if (failure.kind == Failure::Kind::ChangedSinceOpened && !request.over_changed_input) {
            switch (ask_changed_on_disk(failure.subject)) {
            case ChangedAnswer::Overwrite:
                request.over_changed_input = true;
                continue;
            case ChangedAnswer::Reload:
                reopen_();
                return std::nullopt;
            case ChangedAnswer::Cancel:
                break;
            }
            notifier_.show_status(notifier_.text(failed_status).arg(reason));
            return std::nullopt;
        }
        notifier_.show_status(notifier_.text(failed_status).arg(reason));
        // The maker's tool that could not be started is named in the trace too, as at an open.
        if (failure.kind == Failure::Kind::ToolUnrunnable)
            trace_line(notifier_.text(failed_status).arg(reason));
        if (failure.kind == Failure::Kind::VerifyMismatch &&
            request.read_back == ReadBack::Required) {
            // The one way past a maker's tool that writes a value in a form of its own: the
            // user's explicit word, never the default.
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                            notifier_.text(failed_box).arg(reason), QMessageBox::Ok, &parent_);
            QPushButton* anyway = box.addButton(notifier_.text(editor_text::kWriteAnyway),
                                                QMessageBox::DestructiveRole);
            box.setDefaultButton(QMessageBox::Ok);
            box.exec();
            if (box.clickedButton() == anyway) {
                request.read_back = ReadBack::Waived;
                continue;
            }
            return std::nullopt;
        }
        notifier_.show_error_message(notifier_.text(failed_box).arg(reason));
        return std::nullopt;
    }
}

GuardedWrite::ChangedAnswer GuardedWrite::ask_changed_on_disk(const QString& file) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                    notifier_.text(editor_text::kChangedOnDisk).arg(file), QMessageBox::Cancel,
                    &parent_);
    QPushButton* overwrite =
        box.addButton(notifier_.text(editor_text::kOverwrite), QMessageBox::DestructiveRole);
    QPushButton* reload =
        box.addButton(notifier_.text(editor_text::kReload), QMessageBox::ActionRole);
    box.button(QMessageBox::Cancel)->setText(notifier_.text(editor_text::kCancel));
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == overwrite)
        return ChangedAnswer::Overwrite;
    if (box.clickedButton() == reload)
        return ChangedAnswer::Reload;
    return ChangedAnswer::Cancel;
}

void GuardedWrite::report_generated(const LangText& status, const LangText& box,
                                    const Written& written) {
    const caller_dir::Noted noted = caller_dir::note_written(written.path);
    // The window's edits first, then what else the write did to the file.
    QString report = written.report;
    const auto add_lines = [&report](const QString& lines) {
        if (!report.endsWith(QLatin1Char('\n')))
            report += QLatin1Char('\n');
        report += lines;
    };
    if (!written.replaced_theirs.isEmpty())
        add_lines(notifier_.text(editor_text::kReplacedTheirsHeading) + QLatin1Char('\n') +
                  written.replaced_theirs);
    if (!written.dropped.isEmpty())
        add_lines(notifier_.text(editor_text::kDroppedComponentsLine)
                      .arg(written.dropped.join(QStringLiteral(", "))));
    report = report_with_invalid(report);
    // The path stays on one line in the box, as the engineer copies it from there.
    if (!noted.unkept) {
        notifier_.show_status(notifier_.text(status).arg(noted.shown));
        ReportBox(QMessageBox::Information, QStringLiteral("Information"),
                  notifier_.text(box).arg(noted.shown, report), &parent_)
            .exec();
        return;
    }
    const QString reason = reason_text(*noted.unkept, notifier_.window_language());
    notifier_.show_status(notifier_.text(editor_text::kUnkeptStatus).arg(noted.shown, reason));
    const QString unkept = notifier_.text(editor_text::kUnkeptLine).arg(noted.shown, reason);
    ReportBox(QMessageBox::Warning, QStringLiteral("Warning"),
              notifier_.text(box).arg(noted.shown, unkept + QStringLiteral("\n\n") + report),
              &parent_)
        .exec();
}
