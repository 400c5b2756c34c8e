#include "refusals.h"

#include "core/failure.h"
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
        message = pick_text(language, editor_text::kWorkDirUnusable)
                      .arg(failure.subject, reason_text(failure, language));
        break;
    default:
        message = failure_text(failure, language);
        break;
    }
    return message;
}
