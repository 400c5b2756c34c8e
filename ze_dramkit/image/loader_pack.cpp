#include "core/console_trace.h"
#include "core/tool_runner.h"
#include "image/file_copy.h"
#include "image/modify_ddr_bin.h"
#include "image/pack_options.h"
#include "image/work_dir.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kNull = QStringLiteral("null");

WriteOutcome pack_failed(const QString& reason) {
    trace_line(QStringLiteral("ldrjoin pack failed: ") + reason);
    return WriteOutcome{QString(), reason};
}

// The flash-data component must carry the edited DDR bin too.
QString copy_over(const QString& from, const QString& to) {
    if (QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath())
        return QString();
    QFile source(from);
    if (!source.exists())
        return QStringLiteral("%1 does not exist").arg(from);
    if (QFile::exists(to) && !QFile::remove(to))
        return QStringLiteral("%1 could not be replaced").arg(to);
    return copy_file(from, to);
}

} // namespace

WriteOutcome modify_ddr_bin::loader_pack(const LoaderRecord& record, bool rename) {
    const QString flash_data = record.value(loader_key::kFlashData, kNull);
    const QString flash_boot = record.value(loader_key::kFlashBoot, kNull);
    if (flash_data == kNull)
        return pack_failed(QStringLiteral("the loader has no flash-data component"));
    if (flash_boot == kNull)
        return pack_failed(QStringLiteral("the loader has no flash-boot component"));

    const QString loader_path = record.value(loader_key::kFilePath);
    const QString target = rename ? output_path(loader_path) : loader_path;

    const QString copied = copy_over(record.value(loader_key::k471), flash_data);
    if (!copied.isEmpty())
        return pack_failed(copied);

    const ToolRun run = run_tool(work_dir::tool_path(QStringLiteral("ldrjoin")),
                                 pack_options::pack_arguments(record, target));
    if (!run.succeeded())
        return pack_failed(run.failure_reason());
    return WriteOutcome{target, QString()};
}
