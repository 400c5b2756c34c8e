#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The command line of "ldrjoin pack": -c -<family><code>, -v <major>.<minor>, -n, -d <delay>,
// -s <delay>, -r <0..3>, then -1 <471 file>, -2 <472 file>, -3 <file> (repeatable), -o <out>.
namespace toolfmt {

struct PackOptions {
    QString family;
    QString chip_code;
    int version_major = 0;
    int version_minor = 0;
    bool ldr_tag = false; // -n: tag "LDR " instead of "BOOT"
    int delay_471 = 0;
    int delay_472 = 0;
    int rc4 = 0;
    QString file_471;
    QString file_472;
    QStringList loader_files;
    QString output;
};

// The arguments after "pack"; no value and the reason when one is unknown, missing or bad.
std::optional<PackOptions> parse_pack_options(const QStringList& arguments, QString* error);

} // namespace toolfmt
