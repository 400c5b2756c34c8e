#include "ordinary_user.h"

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int kNobody = 65534;

} // namespace

bool running_as_root() {
    return geteuid() == 0;
}

QString no_ordinary_user() {
    const passwd* user = ::getpwuid(kNobody);
    if (user == nullptr || QLatin1String(user->pw_name) != QLatin1String("nobody"))
        return QStringLiteral("this system has no user nobody (%1) to run as").arg(kNobody);
    return QString();
}

QStringList ordinary_user_launcher() {
    if (!running_as_root())
        return {};
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(kNobody),
            QStringLiteral("--regid=%1").arg(kNobody), QStringLiteral("--clear-groups"),
            QStringLiteral("--")};
}
