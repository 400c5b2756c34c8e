#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct xcb_connection_t;

// Watches an X display for top-level windows being mapped, so a program's start can be
// timed from outside it: the server tells us the moment its first window is shown.
class MapWatcher {
public:
    MapWatcher();
    ~MapWatcher();
    MapWatcher(const MapWatcher&) = delete;
    MapWatcher& operator=(const MapWatcher&) = delete;

    bool ok() const { return connection_ != nullptr; }

    // Seconds from starting the program in dir until its first top-level window is mapped;
    // no value when none is mapped within ten seconds. The program is killed afterwards.
    std::optional<double> time_to_first_window(const QString& program, const QStringList& arguments,
                                               const QString& dir);

private:
    bool wait_for_map(int timeout_ms);
    void drain();

    xcb_connection_t* connection_ = nullptr;
};
