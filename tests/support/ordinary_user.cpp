/*
 * Uses the effective user id to decide whether a child program needs a launcher.
 */
#include "ordinary_user.h"

#include <unistd.h>

namespace {

constexpr int kNobody = 65534;

} // namespace

bool running_as_root() {
    return geteuid() == 0;
}

QStringList ordinary_user_launcher() {
    if (!running_as_root())
        return {};
    // The closing "--" ends setpriv's own options, so program and arguments follow directly.
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(kNobody),
            QStringLiteral("--regid=%1").arg(kNobody), QStringLiteral("--clear-groups"),
            QStringLiteral("--")};
}
