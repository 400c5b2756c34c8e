/*
 * Sends pointer motion and clicks through the X server's XTEST extension on a connection of its
 * own, usable only when ok() is true.
 */
#include "bench_x_input.h"

#include <xcb/xtest.h>

XInput::XInput()
    : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_))
        return;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection_, &xcb_test_id);
    ok_ = xtest && xtest->present;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

XInput::~XInput() {
    // xcb_connect() returns a connection object even on failure, so this is right after a failed
    // constructor too.
    xcb_disconnect(connection_);
}

void XInput::move_to(const QPoint& global) {
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                        static_cast<int16_t>(global.x()), static_cast<int16_t>(global.y()), 0);
    xcb_flush(connection_);
}

void XInput::click(const QPoint& global) {
    move_to(global);
    // Press and release are buffered and leave together at the flush.
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection_);
}
