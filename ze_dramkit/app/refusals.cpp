#include "editor_texts.h"
#include "failure_text.h"
#include "login_ddrparam.h"

void Ui_login_ddrparam::show_refusal(const Failure& failure) {
    QString message;
    switch (failure.kind) {
    case Failure::Kind::NotRegularFile:
        message = text(editor_text::kNotRegularFile).arg(failure.subject);
        break;
    case Failure::Kind::LoaderInWorkDir:
        message = text(editor_text::kLoaderInWorkDir).arg(failure.subject);
        break;
    case Failure::Kind::WorkDirUnusable:
        message = text(editor_text::kWorkDirUnusable)
                      .arg(failure.subject, reason_text(failure, language));
        break;
    default:
        message = failure_text(failure, language);
        break;
    }
    show_status(message);
    show_error_message(message);
}
