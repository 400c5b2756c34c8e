#include "image/ddr_param_file.h"

#include <QFile>

DdrParamSet modify_ddr_bin::parse_param_text(const QString& text) {
    const QList<ddr_param_file::ParamLine> lines = ddr_param_file::param_lines(text);
    DdrParamSet params;
    params.reserve(lines.size());
    for (const ddr_param_file::ParamLine& line : lines)
        params.insert(line.first.toString(), line.second.toString());
    return params;
}

DdrParamSet modify_ddr_bin::read_param_file(const QString& path) {
    return parse_param_text(ddr_param_file::read_param_text(path));
}

namespace ddr_param_file {

QList<ParamLine> param_lines(QStringView text) {
    // Lines are cut as views, so a dump of thousands of parameters is not copied line by line.
    QList<ParamLine> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('\n') &&
               text.at(end) != QLatin1Char('\r'))
            ++end;
        const QStringView line = text.sliced(start, end - start);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0)
            lines.append({line.first(equals), line.sliced(equals + 1)});
        const bool crlf = end + 1 < text.size() && text.at(end) == QLatin1Char('\r') &&
                          text.at(end + 1) == QLatin1Char('\n');
        start = end + (crlf ? 2 : 1);
    }
    return lines;
}

QString read_param_text(const QString& path) {
    // Binary read: Qt's text mode drops every CR, which would glue lines ended by a lone CR.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

QString apply_text(const DdrParamSet& params) {
    // One buffer of the final length: a set of thousands of entries is written at every
    // generation.
    const QLatin1String end("end");
    qsizetype length = end.size();
    for (const DdrParamSet::Entry& entry : params.entries())
        length += entry.first.size() + entry.second.size() + 2;
    QString text;
    text.reserve(length);
    for (const DdrParamSet::Entry& entry : params.entries()) {
        text += entry.first;
        text += QLatin1Char('=');
        text += entry.second;
        text += QLatin1Char('\n');
    }
    text += end;
    return text;
}

QString write_apply_file(const QString& path, const DdrParamSet& params) {
    // A new file rather than the old one cut to nothing: ext4 writes a file that was truncated
    // and written again straight out when it is closed, a stall at every generation.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return QStringLiteral("%1 could not be written: %2").arg(path, file.errorString());
    const QByteArray bytes = apply_text(params).toLocal8Bit();
    if (file.write(bytes) != bytes.size() || !file.flush())
        return QStringLiteral("%1 could not be written: %2").arg(path, file.errorString());
    return QString();
}

} // namespace ddr_param_file
