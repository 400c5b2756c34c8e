#include "bench_paint.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace {

// A case that paints nothing for this long has failed.
constexpr std::chrono::seconds kPaintLimit{120};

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
        last_paint_ = BenchClock::now();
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

    last_paint_.reset();
    root_ = &root;
    const BenchClock::time_point start = BenchClock::now();
    action();
    on_paint_ = [&quiet] { quiet.start(); };
    if (!until_handled)
        quiet.start();
    limit.start(kPaintLimit);
    loop.exec();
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
    on_paint_ = [&quiet] { quiet.start(); };
    limit.start(kPaintLimit);
    const BenchClock::time_point start = BenchClock::now();
    action();
    on_paint_ = nullptr;
    boxes_ = false;
    if (!last_paint_)
        return std::nullopt;
    return seconds_between(start, *last_paint_);
}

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
