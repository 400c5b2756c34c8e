#include "image/ddr_param_file.h"

#include "image/safe_file.h"

#include <QFile>
#include <QStringDecoder>

DdrParamSet modify_ddr_bin::parse_param_text(const QString& text) {
    DdrParamSet params;
    ddr_param_file::for_each_param_line(text, [&params](QStringView name, QStringView value) {
        params.insert(name.toString(), value.toString());
    });
    return params;
}

DdrParamSet modify_ddr_bin::read_param_file(const QString& path) {
    return parse_param_text(ddr_param_file::read_param_text(path));
}

namespace ddr_param_file {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool is_escaped_byte(QChar c) {
    return c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF;
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 when its first byte does not
// begin one (overlong forms, surrogates and values past U+10FFFF included).
int sequence_length(const QByteArray& bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    const unsigned char lead = byte(at);
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

QString param_text(const QByteArray& bytes) {
    // Nearly every dump is plain UTF-8: decoded at once, and byte by byte only otherwise.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (!decoder.hasError())
        return text;
    text.clear();
    qsizetype run = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (static_cast<unsigned char>(bytes.at(at)) < 0x80) {
            ++at;
            continue;
        }
        const int length = sequence_length(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        text += QString::fromUtf8(bytes.constData() + run, at - run);
        text += QChar(kEscapeBase + static_cast<unsigned char>(bytes.at(at)));
        run = ++at;
    }
    text += QString::fromUtf8(bytes.constData() + run, at - run);
    return text;
}

QByteArray param_bytes(QStringView text) {
    QByteArray bytes;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!is_escaped_byte(text.at(i)))
            continue;
        bytes += text.sliced(run, i - run).toUtf8();
        bytes += static_cast<char>(text.at(i).unicode() - kEscapeBase);
        run = i + 1;
    }
    if (run == 0)
        return text.toUtf8();
    bytes += text.sliced(run).toUtf8();
    return bytes;
}

QString read_param_text(const QString& path) {
    // Binary read: Qt's text mode drops every CR, which would glue lines ended by a lone CR.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return param_text(file.readAll());
}

QString param_lines(const DdrParamSet& params) {
    QString text;
    for (const DdrParamSet::Entry& entry : params.entries()) {
        text += entry.first;
        text += QLatin1Char('=');
        text += entry.second;
        text += QLatin1Char('\n');
    }
    return text;
}

QString export_text(const DdrParamSet& params) {
    return QLatin1String(kExportFirstLine) + QLatin1Char('\n') + param_lines(params) +
           QStringLiteral("end\n");
}

std::optional<QByteArray> saved_lines(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    const auto bare = [](QByteArray line) {
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    };
    if (bare(lines.first()) != kExportFirstLine)
        return bytes;
    qsizetype last = lines.size() - 1;
    while (last > 0 && bare(lines.at(last)).trimmed().isEmpty())
        --last;
    if (last == 0 || bare(lines.at(last)) != "end")
        return std::nullopt;
    // Blanked rather than dropped, so that a message's line numbers are the file's.
    lines[0].clear();
    lines[last].clear();
    return lines.join('\n');
}

QString apply_text(const DdrParamSet& params) {
    return param_lines(params) + QStringLiteral("end");
}

std::optional<Failure> write_apply_file(const QString& path, const QString& apply_text) {
    // A new file rather than the old one cut to nothing: ext4 writes a file that was truncated
    // and written again straight out when it is closed, a stall at every generation.
    QFile::remove(path);
    return safe_file::write_file(path, param_bytes(apply_text), true);
}

} // namespace ddr_param_file
