/*
 * Decides from the effective user id whether a child has to be started through setpriv, and checks
 * that the user it would become exists.
 */
#include "ordinary_user.h"

#ifndef Q_OS_WIN
#include <pwd.h>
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

QString no_ordinary_user() {
#ifdef Q_OS_WIN
    return QStringLiteral("Windows has no user nobody to run as");
#else
    const passwd* user = ::getpwuid(kNobody);
    // The name is compared too, as the number alone could belong to another account.
    if (user == nullptr || QLatin1String(user->pw_name) != QLatin1String("nobody"))
        return QStringLiteral("this system has no user nobody (%1) to run as").arg(kNobody);
    return QString();
#endif
}

QStringList ordinary_user_launcher() {
    if (!running_as_root())
        return {};
    // The closing -- ends setpriv's own options, so a program and its arguments can be appended.
    return {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(kNobody),
            QStringLiteral("--regid=%1").arg(kNobody), QStringLiteral("--clear-groups"),
            QStringLiteral("--")};
}
