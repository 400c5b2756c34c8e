/*
 * Times what a window shows by having the application object watch its own paint events: notify()
 * stamps the clock once a watched paint has been delivered, and the two timing methods run an
 * action and report the span from its start to the last stamp. root_ or boxes_ selects which
 * paints count, and on_paint_ restarts a quiet timer whose expiry ends the wait. This state
 * belongs to one timing at a time, so timings must not nest.
 */
#include "bench_paint.h"

#include "bench_x_input.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

// A case that paints nothing for this long has failed.
constexpr std::chrono::seconds kPaintLimit{120};

// On X the pointer rests over what the case times, where a person's click leaves it: widgets
// shown under the pointer ask the X server where it is. It is moved there before the clock.
void point_at(QWidget& root) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || root.underMouse())
        return;
    static XInput pointer;
    pointer.move_to(root.mapToGlobal(root.rect().center()));
    // underMouse() changes only when Qt handles the enter event, so the wait must run the event
    // loop. After 1 s the timing goes ahead regardless.
    if (!QTest::qWaitFor([&root] { return root.underMouse(); }, 1000))
        std::fprintf(stderr, "the pointer did not reach the timed window\n");
}

double seconds_between(BenchClock::time_point start, BenchClock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
}

} // namespace

BenchApplication::BenchApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool BenchApplication::notify(QObject* receiver, QEvent* event) {
    QWidget* painted = nullptr;
    if (event->type() == QEvent::Paint && (root_ || boxes_) && receiver->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(receiver);
        if (watched(widget))
            painted = widget;
    }
    const bool result = QApplication::notify(receiver, event);
    if (painted) {
        const BenchClock::time_point now = BenchClock::now();
        // The first gap runs from start_. Paints ending 0.2, 0.25 and 0.9 s after it give gaps of
        // 0.2, 0.05 and 0.65, so 0.65 is kept.
        longest_gap_ =
            std::max(longest_gap_.value_or(0), seconds_between(last_paint_.value_or(start_), now));
        last_paint_ = now;
        if (on_paint_)
            on_paint_();
    }
    return result;
}

bool BenchApplication::watched(QWidget* widget) const {
    if (boxes_)
        return qobject_cast<QMessageBox*>(widget->window()) != nullptr;
    return widget == root_ || root_->isAncestorOf(widget);
}

std::optional<double> BenchApplication::time_to_last_paint(QWidget& root,
                                                           const std::function<void()>& action,
                                                           bool until_handled) {
    QEventLoop loop;
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setInterval(kPaintQuiet);
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);

    point_at(root);
    last_paint_.reset();
    longest_gap_.reset();
    root_ = &root;
    const BenchClock::time_point start = BenchClock::now();
    start_ = start;
    action();
    on_paint_ = [&quiet] { quiet.start(); };
    // Without until_handled the timer starts at once, so an action that paints nothing ends the
    // wait after 100 ms.
    if (!until_handled)
        quiet.start();
    limit.start(kPaintLimit);
    loop.exec();
    // The hook refers to the local timer, so it must be cleared before this returns, or a later
    // paint would restart a destroyed timer.
    on_paint_ = nullptr;
    root_ = nullptr;
    if (!last_paint_)
        return std::nullopt;
    return seconds_between(start, *last_paint_);
}

std::optional<double> BenchApplication::time_to_box_painted(const std::function<void()>& action,
                                                            QString* text) {
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setInterval(kPaintQuiet);
    QObject::connect(&quiet, &QTimer::timeout, [text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (text)
                *text = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    // A box that never paints is answered all the same, so the case ends and reports it.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &quiet, [&quiet] { quiet.start(0); });

    last_paint_.reset();
    boxes_ = true;
    // Set before the action, because the action blocks in the box's own event loop and returns
    // only once the box is closed, which the quiet timer does.
    on_paint_ = [&quiet] { quiet.start(); };
    limit.start(kPaintLimit);
    const BenchClock::time_point start = BenchClock::now();
    start_ = start;
    action();
    on_paint_ = nullptr;
    boxes_ = false;
    if (!last_paint_)
        return std::nullopt;
    return seconds_between(start, *last_paint_);
}

// Uses the same hook as a paint but stamps nothing, so it restarts the quiet time without moving
// the result. It does nothing when no hook is set.
void BenchApplication::handled() {
    if (on_paint_)
        on_paint_();
}

BenchApplication& bench_app() {
    return *static_cast<BenchApplication*>(QCoreApplication::instance());
}

void drop_deferred() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
