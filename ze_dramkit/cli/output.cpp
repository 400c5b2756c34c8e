#include "cli/output.h"

#include "image/ordered_text_map.h"

#include <cstdio>

namespace output {

void write(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void write_json(const QJsonDocument& document) {
    const QByteArray bytes = document.toJson(QJsonDocument::Indented);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

QString param_lines(const OrderedTextMap& params) {
    QString text;
    for (const OrderedTextMap::Entry& entry : params.entries())
        text += entry.first + QLatin1Char('=') + entry.second + QLatin1Char('\n');
    return text;
}

} // namespace output
