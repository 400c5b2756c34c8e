#pragma once

#include "core/engine_context.h"

#include <QString>

class QMainWindow;
class QWidget;

// The window's side of a write that waits for another writer of its file (a second window,
// a build script's zdk): while it lives, such a wait shows in the status bar what it waits for
// with a Cancel, and the rest of the window takes no input, so that only Cancel answers. The
// caller keeps the wait cursor up.
class LockWaitBar {
public:
    LockWaitBar(QMainWindow& window, QString language);
    ~LockWaitBar();
    LockWaitBar(const LockWaitBar&) = delete;
    LockWaitBar& operator=(const LockWaitBar&) = delete;

    // Ends the wait as the Cancel does: closing the window while it waits.
    void cancel() { cancelled_ = true; }

private:
    bool tick(const LockWait& wait);

    QMainWindow& window_;
    QString language_;
    EngineContext before_;
    QWidget* bar_ = nullptr; // shown from the wait's first tick
    bool cancelled_ = false;
};
