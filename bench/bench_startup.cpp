/*
 * Measures the time from launching a program to its first paint, seen from a separate X client,
 * and registers the case that sets the staged program beside a floor program. The constructor
 * either ends with a connection subscribed to window and damage events on the root or leaves an
 * error text, so ok() must be checked before measuring. A measurement discards old events, starts
 * the program, reads events until a draw follows a map, then kills the program and waits for its
 * window to go. Measurements share one connection and its event queue, so they must run one after
 * another.
 */
#include "bench_startup.h"
#include "bench_paint.h"
#include "bench_plan.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

PaintWatcher::PaintWatcher() {
    if (!std::getenv("DISPLAY")) {
        error_ = QStringLiteral("no X display to watch (run under xvfb-run)");
        return;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        error_ = QStringLiteral("cannot connect to the X display");
        return;
    }
    // xcb keeps this reply in the connection's own cache, so it must not be freed, unlike the
    // version reply below.
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!damage || !damage->present) {
        xcb_disconnect(connection);
        error_ = QStringLiteral("the X server has no DAMAGE extension");
        return;
    }
    // The DAMAGE protocol wants the version negotiated before other requests of the extension. The
    // content of the reply is not needed, only that the exchange took place.
    std::free(xcb_damage_query_version_reply(
        connection,
        xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    // Set only after the checks above, since ok() and the destructor both go by this pointer. The
    // failing branches close their own connection.
    connection_ = connection;
    // The server assigns extension event codes at run time, so the code to match is the
    // extension's base plus the notify offset.
    damage_event_ = damage->first_event + XCB_DAMAGE_NOTIFY;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Map and destroy notifications of the root's children are the top-level windows; the
    // root's damage holds every drawing into the windows on it.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    damage_ = xcb_generate_id(connection_);
    // Raw rectangles report each drawing as it happens. A level that accumulates damage would fall
    // silent after the first report until the damage was subtracted.
    xcb_damage_create(connection_, damage_, root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(connection_);
}

PaintWatcher::~PaintWatcher() {
    if (connection_)
        xcb_disconnect(connection_);
}

void PaintWatcher::drain() {
    // A round trip, so every event the server queued so far has arrived.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
        std::free(event);
}

// Returns the next map, destroy or draw and frees everything else it reads. *window is written
// only for a map or a destroy. The timeout covers the whole call, so events of other types do not
// extend it.
PaintWatcher::Seen PaintWatcher::next_event(int timeout_ms, unsigned* window) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
    for (;;) {
        // The queue is emptied before poll(), because xcb may already have read events off the
        // socket, and poll() would not wake for those.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The top bit only marks events sent by another client, so it is masked off before
            // comparing types.
            const int type = event->response_type & 0x7f;
            Seen seen = Seen::nothing;
            if (type == XCB_MAP_NOTIFY) {
                seen = Seen::mapped;
                *window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            } else if (type == XCB_DESTROY_NOTIFY) {
                seen = Seen::destroyed;
                *window = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
            } else if (type == damage_event_) {
                seen = Seen::drawn;
            }
            std::free(event);
            if (seen != Seen::nothing)
                return seen;
        }
        // The cast drops fractions and the 1 added below makes up for it: with 3.7 ms left the
        // count is 3 and poll() waits up to 4 ms. Less than 1 ms left counts as expired.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count()) + 1) < 0)
            return Seen::nothing;
    }
}

std::optional<double> PaintWatcher::time_to_first_paint(const QString& program,
                                                        const QStringList& arguments,
                                                        const QString& dir) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir);
    // No Qt event loop runs while events are awaited, so piped output would go unread and a
    // talkative program could block on a full pipe.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    drain();

    const auto start = std::chrono::steady_clock::now();
    process.start(program, arguments);
    unsigned window = 0;
    bool mapped = false;
    std::optional<std::chrono::steady_clock::time_point> painted;
    for (;;) {
        unsigned seen_window = 0;
        // Ten seconds bound each wait. A draw seen before the first map is ignored and starts a
        // new wait.
        const Seen seen = next_event(10000, &seen_window);
        if (seen == Seen::nothing)
            break;
        if (seen == Seen::mapped && !mapped) {
            mapped = true;
            window = seen_window;
        } else if (seen == Seen::drawn && mapped) {
            painted = std::chrono::steady_clock::now();
            break;
        }
    }
    process.kill();
    process.waitForFinished(-1);
    // The killed program's window goes, and the root is drawn where it was: both before the
    // next start.
    if (mapped) {
        for (;;) {
            unsigned seen_window = 0;
            const Seen seen = next_event(2000, &seen_window);
            // The window is compared so that the destruction of another top-level window does not
            // end the wait. Two seconds without a relevant event end it too.
            if (seen == Seen::nothing || (seen == Seen::destroyed && seen_window == window))
                break;
        }
    }
    drain();
    if (!painted)
        return std::nullopt;
    return std::chrono::duration<double>(*painted - start).count();
}

void add_startup_cases(BenchPlan& plan) {
    plan.add(QStringLiteral("startup"), []() -> QList<CaseResult> {
        // Created when the case runs, not when it is registered, so a missing display becomes a
        // failed row of this case only.
        PaintWatcher watcher;
        const QString name = QStringLiteral("start-up (to the first paint)");
        if (!watcher.ok()) {
            CaseResult result;
            result.name = name;
            result.size = QStringLiteral("—");
            result.failure = watcher.error();
            return {result};
        }
        const QString stage = QStringLiteral(ZE_STAGE_DIR);
        return {run_pairs(
            name, QStringLiteral("—"), 1.3, bench_pairs(),
            [&] {
                return watcher.time_to_first_paint(stage + QStringLiteral("/ze_dramkit"), {},
                                                   stage);
            },
            [&] {
                return watcher.time_to_first_paint(QStringLiteral(ZE_STARTUP_FLOOR), {}, stage);
            })};
    });
}
