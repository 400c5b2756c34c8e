#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace output {

namespace {

QString& first_failure() {
    static QString reason;
    return reason;
}

bool put(std::FILE* stream, const QByteArray& bytes) {
    errno = 0;
    const size_t written =
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    return std::fflush(stream) == 0 && written == static_cast<size_t>(bytes.size());
}

void put_result(const QByteArray& bytes) {
    if (!put(stdout, bytes) && first_failure().isEmpty())
        first_failure() = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
}

} // namespace

void write(const QString& text) {
    put_result(text.toUtf8());
}

void write_error(const QString& text) {
    put(stderr, text.toUtf8());
}

void write_json(const QJsonDocument& document) {
    put_result(document.toJson(QJsonDocument::Indented));
}

QString failed_reason() {
    return first_failure();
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
