/*
 * Turns a loader header into option text, and a record holding that text into the argument list
 * for the pack run.
 */
#include "image/pack_options.h"

#include <QRegularExpression>

namespace pack_options {

QString family_prefix(const QString& chip_name) {
    const QString prefix = chip_name.left(2);
    if (prefix == QLatin1String("ZE") || prefix == QLatin1String("ZU"))
        return prefix;
    return QStringLiteral("ZE");
}

QString pack_parameter_string(const LoaderHeader& header, const QString& chip_name) {
    QString options = QStringLiteral("-c -") + family_prefix(chip_name) + header.emSupportChip;
    options += QStringLiteral(" -v ") + header.dwVersion;
    if (header.uiTag == QLatin1String("LDR "))
        options += QStringLiteral(" -n");
    // Comparing text suffices: the delay is a byte printed in decimal, so zero is exactly "0".
    if (header.dataDelay471 != QLatin1String("0"))
        options += QStringLiteral(" -d ") + header.dataDelay471;
    if (header.dataDelay472 != QLatin1String("0"))
        options += QStringLiteral(" -s ") + header.dataDelay472;
    options += QStringLiteral(" -r ") + header.ucRc4Flag;
    return options;
}

QStringList pack_arguments(const LoaderRecord& record, const QString& output_path) {
    static const QRegularExpression white_space(QStringLiteral("\\s+"));
    QStringList arguments{QStringLiteral("pack")};
    // Only the options are split, and before the paths are added, so a path with blanks remains
    // one argument. Empty parts are dropped, which makes doubled or trailing blanks harmless.
    arguments += record.value(loader_key::kPackParams).split(white_space, Qt::SkipEmptyParts);
    // "-3" is given twice, with flash-data ahead of flash-boot.
    arguments << QStringLiteral("-1") << record.value(loader_key::k471) << QStringLiteral("-2")
              << record.value(loader_key::k472) << QStringLiteral("-3")
              << record.value(loader_key::kFlashData) << QStringLiteral("-3")
              << record.value(loader_key::kFlashBoot) << QStringLiteral("-o") << output_path;
    return arguments;
}

} // namespace pack_options
