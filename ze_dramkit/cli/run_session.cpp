#include "cli/run_session.h"

#include "cli/exit_error.h"
#include "core/console_trace.h"
#include "core/engine_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Staged: resource/ beside the program. Installed: the tools under lib/, the tables under share/.
QStringList resource_candidates() {
    const QString here = QCoreApplication::applicationDirPath();
    return {here + QStringLiteral("/resource"),
            here + QStringLiteral("/../lib/ze_dramkit/resource"),
            here + QStringLiteral("/../share/ze_dramkit/resource")};
}

QString first_folder(const QStringList& candidates, const QString& sub, bool named) {
    for (const QString& candidate : candidates) {
        const QString folder = candidate + QLatin1Char('/') + sub;
        if (QFileInfo(folder).isDir())
            return QDir::cleanPath(folder);
    }
    if (named)
        throw bad_input(QStringLiteral("%1: no %2 folder in it").arg(candidates.first(), sub));
    throw ExitError{exit_status::kToolFailure,
                    QStringLiteral("no resource/%1 folder beside the program, in "
                                   "../lib/ze_dramkit or in ../share/ze_dramkit; name the "
                                   "resource folder with --resources")
                        .arg(sub)};
}

} // namespace

RunSession::RunSession(const QString& resources, bool verbose)
    : work_(QDir::tempPath() + QStringLiteral("/zdk-XXXXXX")) {
    set_trace_stream(verbose ? stderr : nullptr);

    QStringList candidates = resource_candidates();
    if (!resources.isEmpty()) {
        if (!QFileInfo(resources).isDir())
            throw bad_input(QStringLiteral("%1: no such resource folder").arg(resources));
        candidates = {resources};
    }
    if (!work_.isValid()) {
        throw ExitError{exit_status::kToolFailure,
                        QStringLiteral("%1: no private work folder could be made: %2")
                            .arg(QDir::tempPath(), work_.errorString())};
    }

    EngineContext context;
    context.tool_dir = first_folder(candidates, QStringLiteral("tools"), !resources.isEmpty());
    context.config_dir = first_folder(candidates, QStringLiteral("config"), !resources.isEmpty());
    context.work_dir = work_.path();
    set_engine_context(context);
}
