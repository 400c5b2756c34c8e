#pragma once

#include <QPoint>
#include <xcb/xcb.h>

// Input through the X server (XTEST), as a mouse gives it.
class XInput {
public:
    XInput();
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool ok() const { return ok_; }
    void move_to(const QPoint& global);
    // Moves there and clicks the left button.
    void click(const QPoint& global);

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    bool ok_ = false;
};
