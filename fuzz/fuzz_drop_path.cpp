// The path of a drop, from any URL list and any plain text (uri-list NUL text).
#include "fuzz_support.h"

#include "app/drop_path.h"

#include <QMimeData>
#include <QUrl>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_qt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = fuzz::pieces(fuzz::bytes_of(data, size), 2);
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), parts.value(0));
    if (parts.size() > 1)
        mime.setData(QStringLiteral("text/plain"), parts.value(1));
    const QString path = dropped_path(mime);
    // A URL may name a file whose name ends in a line end; only a text path has them cut.
    bool names_local_file = false;
    for (const QUrl& url : mime.urls())
        names_local_file = names_local_file || url.isLocalFile();
    if (!names_local_file)
        FUZZ_CHECK(!path.endsWith(QLatin1Char('\n')) && !path.endsWith(QLatin1Char('\r')));
    return 0;
}
