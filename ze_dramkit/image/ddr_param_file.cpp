#include "image/ddr_param_file.h"

#include <QFile>

DdrParamSet modify_ddr_bin::parse_param_text(const QString& text) {
    // Lines are cut as views, so a dump of thousands of parameters is not copied line by line;
    // CR LF, LF and a lone CR each end a line.
    DdrParamSet params;
    const QStringView all(text);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = start;
        while (end < all.size() && all.at(end) != QLatin1Char('\n') &&
               all.at(end) != QLatin1Char('\r'))
            ++end;
        const QStringView line = all.sliced(start, end - start);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0)
            params.insert(line.first(equals).toString(), line.sliced(equals + 1).toString());
        const bool crlf = end + 1 < all.size() && all.at(end) == QLatin1Char('\r') &&
                          all.at(end + 1) == QLatin1Char('\n');
        start = end + (crlf ? 2 : 1);
    }
    return params;
}

DdrParamSet modify_ddr_bin::read_param_file(const QString& path) {
    // Binary read: Qt's text mode drops every CR, which would glue lines ended by a lone CR.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DdrParamSet();
    return parse_param_text(QString::fromLocal8Bit(file.readAll()));
}

namespace ddr_param_file {

QString apply_text(const DdrParamSet& params) {
    QStringList lines;
    lines.reserve(params.size() + 1);
    for (const DdrParamSet::Entry& entry : params.entries())
        lines.append(entry.first + QLatin1Char('=') + entry.second);
    lines.append(QStringLiteral("end"));
    return lines.join(QLatin1Char('\n'));
}

QString write_apply_file(const QString& path, const DdrParamSet& params) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return QStringLiteral("%1 could not be written: %2").arg(path, file.errorString());
    const QByteArray bytes = apply_text(params).toLocal8Bit();
    if (file.write(bytes) != bytes.size() || !file.flush())
        return QStringLiteral("%1 could not be written: %2").arg(path, file.errorString());
    return QString();
}

} // namespace ddr_param_file
