#include "output.h"

#include <cstdio>

namespace output {

namespace {

void put(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void write(const QString& text) {
    put(stdout, text.toUtf8());
}

void write_error(const QString& text) {
    put(stderr, text.toUtf8());
}

void write_json(const QJsonDocument& document) {
    put(stdout, document.toJson(QJsonDocument::Indented));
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

} // namespace output
