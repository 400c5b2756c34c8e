/*
 * Reduces a drop to one path, returning at the first local URL, so further dropped files are
 * ignored.
 */
#include "drop_path.h"

#include <QMimeData>
#include <QUrl>

QString dropped_path(const QMimeData& data) {
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    QString text = data.text();
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}
