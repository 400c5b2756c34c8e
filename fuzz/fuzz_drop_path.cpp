// The path of a drop, from any URL list and any plain text (uri-list NUL text).
#include "fuzz_support.h"

#include "app/drop_path.h"

#include <QMimeData>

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
    FUZZ_CHECK(!path.endsWith(QLatin1Char('\n')) && !path.endsWith(QLatin1Char('\r')));
    return 0;
}
