#pragma once

#include <QStringList>

// Run as root, as CI runs the tests, a check of permission bits starts its child as `nobody`,
// for whom the bits hold; an ordinary user's own runs need nothing.
bool running_as_root();

// The command that starts a program as that user: setpriv ... -- as root, empty otherwise.
QStringList ordinary_user_launcher();

// Why no run as that user can be made here (the system has no user nobody), or empty.
QString no_ordinary_user();
