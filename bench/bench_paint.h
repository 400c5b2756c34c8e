#pragma once

#include <QApplication>
#include <chrono>
#include <functional>
#include <optional>

class QWidget;

using BenchClock = std::chrono::steady_clock;

// How long a window stays without painting before its last paint counts as the last one.
inline constexpr std::chrono::milliseconds kPaintQuiet{100};

// The benchmark program's application: it sees every paint as it ends, so a case can stop its
// clock where a person sees the result, not where a handler returns.
class BenchApplication : public QApplication {
public:
    BenchApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Seconds from the start of the action to the end of the last paint of root or a widget in
    // it, the last being the one after which nothing there paints for kPaintQuiet (not counted).
    // No value when nothing painted.
    // With until_handled, the action only sends input to the window: the quiet time starts
    // once handled() has been called, when the input has reached its handler.
    std::optional<double> time_to_last_paint(QWidget& root, const std::function<void()>& action,
                                             bool until_handled = false);
    void handled();
    // The longest stretch of the last timing in which nothing painted, from the start of the
    // action to its last paint.
    std::optional<double> longest_gap() const { return longest_gap_; }

    // The same for the message box that the action opens and waits on: once the box has
    // painted and kPaintQuiet passed without another paint of it, it is answered with OK.
    // text receives the box's text.
    std::optional<double> time_to_box_painted(const std::function<void()>& action,
                                              QString* text = nullptr);

private:
    bool watched(QWidget* widget) const;

    QWidget* root_ = nullptr;
    bool boxes_ = false;
    BenchClock::time_point start_;
    std::optional<BenchClock::time_point> last_paint_;
    std::optional<double> longest_gap_;
    std::function<void()> on_paint_;
};

BenchApplication& bench_app();

// Deletes the widgets a case left for deletion, outside any clock.
void drop_deferred();
