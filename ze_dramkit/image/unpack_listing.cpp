#include "image/unpack_listing.h"

#include "image/tool_runner.h"
#include "image/work_dir.h"

namespace {

const QString kNull = QStringLiteral("null");

void set_failure(QString* failure, const QString& text) {
    if (failure)
        *failure = text;
}

} // namespace

LoaderRecord new_loader_record() {
    LoaderRecord record;
    for (const QString& key :
         {loader_key::kPackParams, loader_key::k471, loader_key::k472, loader_key::k473_1,
          loader_key::k473_2, loader_key::k473_3, loader_key::kFlashData, loader_key::kFlashBoot,
          loader_key::kFilePath})
        record.insert(key, kNull);
    return record;
}

std::optional<LoaderRecord> parse_unpack_listing(const QString& listing, QString* failure,
                                                 const QString& dir) {
    // The tool's own verdict, case-sensitive and anywhere, a file name included.
    const qsizetype error_at = listing.indexOf(QLatin1String("Error"));
    if (error_at >= 0) {
        const qsizetype line_start = listing.lastIndexOf(QLatin1Char('\n'), error_at) + 1;
        set_failure(failure, QStringLiteral("the unpack listing reports: ") +
                                 listing.mid(line_start).section(QLatin1Char('\n'), 0, 0));
        return std::nullopt;
    }

    const QStringList lines = split_lines(listing);
    // Eight lines name 471, 472 and two 473 components from line 3 on; longer listings carry
    // one more line before them and a third 473 component.
    QStringList keys = {loader_key::k471, loader_key::k472, loader_key::k473_1, loader_key::k473_2};
    qsizetype first = 3;
    if (lines.size() != 8) {
        keys.append(loader_key::k473_3);
        first = 4;
        if (lines.size() < 9) {
            set_failure(failure, QStringLiteral("the unpack listing has %1 lines, too few to "
                                                "name the components")
                                     .arg(lines.size()));
            return std::nullopt;
        }
    }

    LoaderRecord record = new_loader_record();
    const QString marker = QStringLiteral("file=");
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString& line = lines.at(first + i);
        const qsizetype at = line.indexOf(marker);
        if (at < 0) {
            set_failure(failure, QStringLiteral("line %1 of the unpack listing names no file: %2")
                                     .arg(first + i)
                                     .arg(line));
            return std::nullopt;
        }
        record.insert(keys.at(i), dir + QLatin1Char('/') + line.mid(at + marker.size()));
    }

    // Entry order decides: each flash component is the last path that carries its word.
    for (qsizetype i = 0; i < record.size(); ++i) {
        const QString value = record.entries().at(i).second;
        if (value.contains(QLatin1String("FlashData")))
            record.insert(loader_key::kFlashData, value);
        if (value.contains(QLatin1String("FlashBoot")))
            record.insert(loader_key::kFlashBoot, value);
    }
    return record;
}
