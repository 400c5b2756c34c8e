/*
 * Redirects standard output at descriptor level into a temporary file. The constructor keeps a
 * duplicate of the real descriptor, text() can read the file back while the capture runs, and the
 * destructor restores the duplicate before it replays what was caught.
 */
#include "trace_capture.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <QDir>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
// Windows removes a file only once no one has it open: it is made to be removed on close.
int open_capture_file() {
    static int made = 0;
    const QString name = QDir::toNativeSeparators(
        QDir::tempPath() +
        QStringLiteral("/ze_trace_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made));
    return ::_wopen(reinterpret_cast<const wchar_t*>(name.utf16()),
                    _O_RDWR | _O_BINARY | _O_CREAT | _O_EXCL | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
}
#else
int open_capture_file() {
    char name[] = "/tmp/ze_trace_XXXXXX";
    const int fd = mkstemp(name);
    // The open descriptor keeps the file usable once its name is gone, so none is left behind even
    // after a crash.
    if (fd >= 0)
        unlink(name);
    return fd;
}
#endif

} // namespace

TraceCapture::TraceCapture() {
    // Text still buffered from before the capture has to go to the real output now, or it would
    // land in the file.
    std::fflush(stdout);
    capture_fd_ = open_capture_file();
    if (capture_fd_ < 0)
        return;
    saved_stdout_ = dup(fileno(stdout));
    dup2(capture_fd_, fileno(stdout));
}

TraceCapture::~TraceCapture() {
    // Hand everything on to the real output, so test failures logged meanwhile are seen.
    const QByteArray captured = text().toUtf8();
    if (saved_stdout_ >= 0) {
        dup2(saved_stdout_, fileno(stdout));
        close(saved_stdout_);
        std::fwrite(captured.constData(), 1, static_cast<size_t>(captured.size()), stdout);
        std::fflush(stdout);
    }
    if (capture_fd_ >= 0)
        close(capture_fd_);
}

QString TraceCapture::text() const {
    std::fflush(stdout);
    if (capture_fd_ < 0)
        return QString();
    QByteArray bytes;
    char buffer[4096];
    // After dup2 stdout shares this descriptor's offset, so reading moves the place where the next
    // output goes; it is put back below.
    const auto end = lseek(capture_fd_, 0, SEEK_CUR);
    lseek(capture_fd_, 0, SEEK_SET);
    for (;;) {
        const auto n = read(capture_fd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<qsizetype>(n));
    }
    lseek(capture_fd_, end, SEEK_SET);
    return QString::fromUtf8(bytes);
}
