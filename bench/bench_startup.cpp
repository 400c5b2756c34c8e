#include "bench_startup.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <xcb/xcb.h>

MapWatcher::MapWatcher() {
    if (!std::getenv("DISPLAY"))
        return;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
    // Map notifications of the root's children are the top-level windows being shown.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

MapWatcher::~MapWatcher() {
    if (connection_)
        xcb_disconnect(connection_);
}

void MapWatcher::drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
        std::free(event);
}

bool MapWatcher::wait_for_map(int timeout_ms) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(event);
            if (mapped)
                return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (poll(&fd, 1, static_cast<int>(left.count()) + 1) < 0)
            return false;
    }
    return false;
}

std::optional<double> MapWatcher::time_to_first_window(const QString& program,
                                                       const QStringList& arguments,
                                                       const QString& dir) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    drain();

    const auto start = std::chrono::steady_clock::now();
    process.start(program, arguments);
    const bool mapped = wait_for_map(10000);
    const auto shown = std::chrono::steady_clock::now();
    process.kill();
    process.waitForFinished(-1);
    if (!mapped)
        return std::nullopt;
    return std::chrono::duration<double>(shown - start).count();
}
