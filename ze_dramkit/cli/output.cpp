#include "output.h"

#include "exit_error.h"
#include "image/ddr_param_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace output {

namespace {

bool put(std::FILE* stream, const QByteArray& bytes) {
    errno = 0;
    const size_t size = static_cast<size_t>(bytes.size());
    const bool written = std::fwrite(bytes.constData(), 1, size, stream) == size;
    return std::fflush(stream) == 0 && written;
}

// A result that did not reach standard output in full is no result: a full disk behind a
// redirection or a closed pipe ends the run.
void put_result(const QByteArray& bytes) {
    if (!put(stdout, bytes)) {
        throw ExitError{exit_status::kToolFailure,
                        QStringLiteral("standard output: write error: ") +
                            QString::fromLocal8Bit(std::strerror(errno ? errno : EIO))};
    }
}

} // namespace

void write(const QString& text) {
    put_result(ddr_param_file::param_bytes(text));
}

void write_json(const QJsonDocument& document) {
    put_result(document.toJson(QJsonDocument::Indented));
}

void write_error(const QString& text) {
    put(stderr, ddr_param_file::param_bytes(text));
}

void write_error_bytes(const QByteArray& bytes) {
    put(stderr, bytes + '\n');
}

} // namespace output
