#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct xcb_connection_t;

// Watches an X display from outside the programs it starts: the server tells us when a
// program's first top-level window is mapped and when anything is first drawn after that,
// which for a program alone on its own display is its first paint.
class PaintWatcher {
public:
    PaintWatcher();
    ~PaintWatcher();
    PaintWatcher(const PaintWatcher&) = delete;
    PaintWatcher& operator=(const PaintWatcher&) = delete;

    bool ok() const { return connection_ != nullptr; }
    const QString& error() const { return error_; }

    // Seconds from starting the program in dir until its first paint after its first window
    // was mapped; no value when none came within ten seconds. The program is killed
    // afterwards and its windows are gone before this returns.
    std::optional<double> time_to_first_paint(const QString& program, const QStringList& arguments,
                                              const QString& dir);

private:
    enum class Seen { nothing, mapped, drawn, destroyed };
    Seen next_event(int timeout_ms, unsigned* window);
    void drain();

    xcb_connection_t* connection_ = nullptr;
    unsigned root_ = 0;
    unsigned damage_ = 0;
    int damage_event_ = -1;
    QString error_;
};
