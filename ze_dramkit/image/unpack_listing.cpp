#include "image/unpack_listing.h"

#include "core/text_lines.h"
#include "image/work_dir.h"
#include "image/work_dir_guard.h"

namespace {

// The text "null", not a null QString. A parsed path cannot equal it, since it has a '/' between
// folder and name.
const QString kNull = QStringLiteral("null");

Failure bad_listing(Failure::Cause cause) {
    return Failure{Failure::Kind::BadListing, cause, QString()};
}

// The tool writes each component directly into output/: a name that leads elsewhere or
// holds a control character can only come from a hostile or broken loader.
bool plain_file_name(const QString& name) {
    // "." and ".." hold no separator, so the loop below would let them through.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// The flash keys are left out because parsing only copies one of these paths into them.
const QStringList kComponentKeys = {loader_key::k471, loader_key::k472, loader_key::k473_1,
                                    loader_key::k473_2, loader_key::k473_3};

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

Outcome<LoaderRecord> parse_unpack_listing(const QString& listing, const QString& dir) {
    // The tool's own verdict, case-sensitive and anywhere, a file name included.
    const qsizetype error_at = listing.indexOf(QLatin1String("Error"));
    if (error_at >= 0) {
        const qsizetype line_start = listing.lastIndexOf(QLatin1Char('\n'), error_at) + 1;
        Failure reported = bad_listing(Failure::Cause::ListingReportsError);
        reported.detail = listing.mid(line_start).section(QLatin1Char('\n'), 0, 0);
        return reported;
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
            Failure short_listing = bad_listing(Failure::Cause::ListingTooShort);
            short_listing.count = lines.size();
            return short_listing;
        }
    }

    LoaderRecord record = new_loader_record();
    const QString marker = QStringLiteral("file=");
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString& line = lines.at(first + i);
        const qsizetype at = line.indexOf(marker);
        if (at < 0) {
            Failure no_file = bad_listing(Failure::Cause::ListingLineNamesNone);
            no_file.line = static_cast<int>(first + i);
            no_file.detail = line;
            return no_file;
        }
        const QString name = line.mid(at + marker.size());
        if (!plain_file_name(name)) {
            Failure outside = bad_listing(Failure::Cause::ListingNameOutside);
            outside.line = static_cast<int>(first + i);
            outside.other_path = dir;
            outside.detail = name;
            return outside;
        }
        record.insert(keys.at(i), dir + QLatin1Char('/') + name);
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

std::optional<Failure> check_unpacked_components(const LoaderRecord& record, const QString& dir) {
    for (const QString& key : kComponentKeys) {
        const QString path = record.value(key, kNull);
        if (path == kNull)
            continue;
        if (std::optional<Failure> refused = work_dir::require_own_file(path, dir)) {
            refused->kind = Failure::Kind::BadListing;
            return refused;
        }
    }
    return std::nullopt;
}
