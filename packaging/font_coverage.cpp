// Checks that the fonts fontconfig offers can show every Chinese character of the program: the
// two forms, the message tables and the shipped description tables. Prints the characters no
// font has and exits non-zero when there are any.
#include "params/csv_reader.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <QSet>
#include <QTextStream>
#include <cstdio>

namespace {

// CJK ideographs with extension A, and the CJK and full-width punctuation the texts use.
bool is_chinese(char32_t c) {
    return (c >= 0x3000 && c <= 0x303f) || (c >= 0x3400 && c <= 0x4dbf) ||
           (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xff00 && c <= 0xffef);
}

void collect(const QString& text, QSet<char32_t>& chars) {
    for (char32_t c : text.toUcs4())
        if (is_chinese(c))
            chars.insert(c);
}

bool collect_files(const QString& dir, const QString& pattern, bool gbk, QSet<char32_t>& chars) {
    const QStringList names = QDir(dir).entryList({pattern}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(dir + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        collect(gbk ? csv_reader::decode_gbk(bytes) : QString::fromUtf8(bytes), chars);
    }
    return !names.isEmpty();
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ze_font_coverage <source folder>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    QSet<char32_t> chars;
    if (!collect_files(source + QStringLiteral("/ui"), QStringLiteral("*.ui"), false, chars) ||
        !collect_files(source + QStringLiteral("/ze_dramkit/app"), QStringLiteral("*_texts.h"),
                       false, chars) ||
        !collect_files(source + QStringLiteral("/resource/config"), QStringLiteral("*.csv"), true,
                       chars)) {
        std::fprintf(stderr, "ze_font_coverage: cannot read the texts under %s\n", argv[1]);
        return 2;
    }

    QList<QRawFont> fonts;
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families)
        fonts.append(QRawFont::fromFont(QFont(family)));

    QString missing;
    for (char32_t c : std::as_const(chars)) {
        bool shown = false;
        for (const QRawFont& font : std::as_const(fonts))
            shown = shown || (font.isValid() && font.supportsCharacter(c));
        if (!shown)
            missing += QString::fromUcs4(&c, 1);
    }
    QTextStream out(stdout);
    out << "fonts: " << families.join(QStringLiteral(", ")) << "\n"
        << "Chinese characters: " << chars.size() << ", without a font: " << missing.size() << "\n";
    if (!missing.isEmpty())
        out << "missing: " << missing << "\n";
    return missing.isEmpty() ? 0 : 1;
}
