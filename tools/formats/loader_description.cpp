/*
 * Builds a LoaderImage from a text description, one line at a time. description_lines supplies the
 * split lines, and the first field picks the path: component lines go to add_component, other
 * lines to set_field as key and values. Both write straight into the same image and report only
 * success or failure. The first line that fails ends the parse, and the message quotes it whole.
 * Tag, chip code and entry names are taken as written here; build_loader checks them.
 */
#include "formats/loader_description.h"

#include "formats/description_lines.h"
#include "formats/stand_in_image.h"
#include "formats/whole_number.h"

using namespace toolfmt;

namespace {

// The reason for a failure is dropped because the caller's message quotes the whole line instead.
std::optional<quint32> number(const QString& text, int width_bits) {
    QString ignored;
    return parse_whole_number(text, width_bits, &ignored);
}

// "component <471|472|loader> <entry name> <delay> ddrbin <bin> | filler <bytes>"
bool add_component(const QStringList& fields, const QHash<QString, QByteArray>& ddr_bins,
                   LoaderImage* image) {
    // Both forms have six fields, the word "component" included, as in "component 471 Init 1
    // filler 64".
    if (fields.size() != 6)
        return false;
    const std::optional<quint32> delay = number(fields[3], 8);
    if (!delay)
        return false;
    LoaderComponent component{fields[2], static_cast<quint8>(*delay), {}};
    // A ddrbin name that is not in ddr_bins fails this test and the filler test too, so the line
    // is refused.
    if (fields[4] == QLatin1String("ddrbin") && ddr_bins.contains(fields[5])) {
        component.data = ddr_bins.value(fields[5]);
    } else if (fields[4] == QLatin1String("filler")) {
        const std::optional<quint32> size = number(fields[5], 32);
        if (!size)
            return false;
        component.data = stand_in_code(*size, component.name);
    } else {
        return false;
    }
    // The table is chosen last, so a refused line adds nothing to the image.
    if (fields[1] == QLatin1String("471"))
        image->entries_471.append(component);
    else if (fields[1] == QLatin1String("472"))
        image->entries_472.append(component);
    else if (fields[1] == QLatin1String("loader"))
        image->loaders.append(component);
    else
        return false;
    return true;
}

bool set_field(const QString& key, const QStringList& values, LoaderImage* image) {
    // Joining restores a value that was split at its blank, such as the date and time of a
    // release. Runs of blanks come back as one space.
    const QString value = values.join(QLatin1Char(' '));
    if (key == QLatin1String("tag")) {
        // Trimming takes the trailing space from a tag, so "LDR" is padded back to the four
        // characters "LDR ". A longer text is not cut.
        image->tag = value.leftJustified(4, QLatin1Char(' ')).toLatin1();
    } else if (key == QLatin1String("version")) {
        const QStringList parts = value.split(QLatin1Char('.'));
        // Anything but exactly two parts leaves both numbers empty, so one test below covers a
        // wrong shape and a bad number.
        const auto major = parts.size() == 2 ? number(parts[0], 8) : std::nullopt;
        const auto minor = parts.size() == 2 ? number(parts[1], 8) : std::nullopt;
        if (!major || !minor)
            return false;
        image->version_major = static_cast<quint8>(*major);
        image->version_minor = static_cast<quint8>(*minor);
    } else if (key == QLatin1String("merge_version")) {
        const auto merge = number(value, 32);
        if (!merge)
            return false;
        image->merge_version = *merge;
    } else if (key == QLatin1String("release")) {
        image->release_time = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return image->release_time.isValid();
    } else if (key == QLatin1String("family")) {
        image->family = value;
    } else if (key == QLatin1String("chip")) {
        image->chip_code = value;
    } else if (key == QLatin1String("sign_flag")) {
        const auto flag = number(value, 8);
        if (!flag)
            return false;
        image->sign_flag = static_cast<quint8>(*flag);
    } else if (key == QLatin1String("rc4")) {
        const auto flag = number(value, 8);
        if (!flag || *flag > 3)
            return false;
        set_rc4_flag(image, static_cast<int>(*flag));
    } else {
        return false;
    }
    return true;
}

} // namespace

std::optional<LoaderImage> parse_loader_description(const QString& text,
                                                    const QHash<QString, QByteArray>& ddr_bins,
                                                    QString* error) {
    LoaderImage image;
    for (const DescriptionLine& line : description_lines(text)) {
        const QStringList& fields = line.fields;
        // fields[0] exists because description_lines skips blank lines. A key without a value is
        // refused before set_field sees it.
        const bool ok = fields[0] == QLatin1String("component")
                            ? add_component(fields, ddr_bins, &image)
                            : fields.size() >= 2 && set_field(fields[0], fields.mid(1), &image);
        if (!ok) {
            *error = QStringLiteral("line %1 cannot be read: %2").arg(line.number).arg(line.text);
            return std::nullopt;
        }
    }
    return image;
}
