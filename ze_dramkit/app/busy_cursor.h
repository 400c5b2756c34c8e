#pragma once

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <chrono>
#include <functional>

// The wait cursor while a tool runs; the window does not repaint meanwhile.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Work in the window's own thread that may outlast a person's patience, such as showing
// thousands of rows: once it has run longer than the patience, a check between its steps
// sets the wait cursor and says what runs. The cursor stays until the events the work left
// behind (the paint of what it made) have been handled.
class SlowWorkNotice {
public:
    // `announce` shows the status line; it must paint it, as the window paints nothing else
    // until the work is done.
    explicit SlowWorkNotice(std::function<void()> announce);
    ~SlowWorkNotice();
    SlowWorkNotice(const SlowWorkNotice&) = delete;
    SlowWorkNotice& operator=(const SlowWorkNotice&) = delete;

    void check();
    bool shown() const { return shown_; }

    // How long work runs before it says so, for every window of the program.
    static std::chrono::milliseconds patience();
    static void set_patience(std::chrono::milliseconds patience);

private:
    std::function<void()> announce_;
    QElapsedTimer running_;
    bool shown_ = false;
};
