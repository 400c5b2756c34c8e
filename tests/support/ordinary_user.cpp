#include "ordinary_user.h"

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

constexpr int kNobody = 65534;

} // namespace

bool running_as_root() {
#ifdef Q_OS_WIN
    return false;
#else
    return geteuid() == 0;
#endif
}

QStringList ordinary_user_launcher() {
    if (!running_as_root())
        return {};
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(kNobody),
            QStringLiteral("--regid=%1").arg(kNobody), QStringLiteral("--clear-groups"),
            QStringLiteral("--")};
}
