/*
 * Words a Failure in the window's language and hands it to the notifier as a status line and an
 * error box. The kind of failure selects the text: a few refusals have their own templates, and
 * the rest fall back to failure_text. A refusal shows the same message in both places, while the
 * two report functions use a shorter or longer text for each.
 */
#include "refusals.h"

#include "core/console_trace.h"
#include "core/failure.h"
#include "editor_notifier.h"
#include "editor_texts.h"
#include "failure_text.h"

QString refusal_text(const Failure& failure, const QString& language) {
    QString message;
    switch (failure.kind) {
    case Failure::Kind::NotRegularFile:
        message = pick_text(language, editor_text::kNotRegularFile).arg(failure.subject);
        break;
    case Failure::Kind::LoaderInWorkDir:
        message = pick_text(language, editor_text::kLoaderInWorkDir).arg(failure.subject);
        break;
    case Failure::Kind::WorkDirUnusable:
        // Both values go in through one arg() call, so a "%2" inside the folder's path is not
        // taken for the place of the reason.
        message = pick_text(language, editor_text::kWorkDirUnusable)
                      .arg(failure.subject, reason_text(failure, language));
        break;
    default:
        message = failure_text(failure, language);
        break;
    }
    return message;
}

void show_refusal(const Failure& failure, EditorNotifier& notifier) {
    const QString message = refusal_text(failure, notifier.window_language());
    notifier.show_status(message);
    notifier.show_error_message(message);
}

void report_unrunnable_tool(const Failure& failure, EditorNotifier& notifier) {
    const QString reason = reason_text(failure, notifier.window_language());
    const QString status =
        notifier.text(editor_text::kToolUnrunnableStatus).arg(failure.subject, reason);
    notifier.show_status(status);
    // The trace gets the status wording; the box below has a template of its own, filled with the
    // same subject and reason.
    trace_line(status);
    notifier.show_error_message(
        notifier.text(editor_text::kToolUnrunnableBox).arg(failure.subject, reason));
}

void report_no_parameters(const Failure& failure, EditorNotifier& notifier) {
    using Kind = Failure::Kind;
    // Returning here keeps the general "no parameters" status and box from following the ones that
    // already name the tool.
    if (failure.kind == Kind::ToolUnrunnable) {
        report_unrunnable_tool(failure, notifier);
        return;
    }
    notifier.show_status(notifier.text(editor_text::kNoParamsStatus));
    // The box says what went wrong on a line of its own; a dump that ran and found nothing
    // is what its first line says already.
    QString box = notifier.text(editor_text::kNoParamsBox);
    if (failure.kind != Kind::NoParameters)
        box += QLatin1Char('\n') + failure_text(failure, notifier.window_language());
    notifier.show_error_message(box);
}
