/*
 * Shows the wait cursor and a message once work outlasts a shared time limit. The clock starts on
 * construction, and only a call to check() can trigger the notice.
 */
#include "busy_cursor.h"

#include <QTimer>

namespace {

std::chrono::milliseconds patience_of_all{200};

} // namespace

SlowWorkNotice::SlowWorkNotice(std::function<void()> announce)
    : announce_(std::move(announce)) {
    running_.start();
}

SlowWorkNotice::~SlowWorkNotice() {
    if (!shown_)
        return;
    // A zero timer fires once the posted paints of the work have been handled.
    QTimer::singleShot(0, [] { QGuiApplication::restoreOverrideCursor(); });
}

void SlowWorkNotice::check() {
    if (shown_ || running_.elapsed() < patience_of_all.count())
        return;
    // Set before announce_ runs, so a check() reached from inside it returns at once.
    shown_ = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    announce_();
}

std::chrono::milliseconds SlowWorkNotice::patience() {
    return patience_of_all;
}

void SlowWorkNotice::set_patience(std::chrono::milliseconds patience) {
    patience_of_all = patience;
}
