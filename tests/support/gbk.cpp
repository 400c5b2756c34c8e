/*
 * Converts between Unicode text and GBK bytes, asking Qt's own string converters first and falling
 * back to the Core5Compat codec when they do not know GBK.
 */
#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextCodec>

QByteArray to_gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    if (encoder.isValid())
        return encoder.encode(text);
    QTextCodec* codec = QTextCodec::codecForName("GBK");
    return codec ? codec->fromUnicode(text) : QByteArray();
}

QString from_gbk(const QByteArray& bytes, bool* clean) {
    QStringDecoder decoder("GBK");
    if (decoder.isValid()) {
        const QString text = decoder.decode(bytes);
        if (clean)
            *clean = !decoder.hasError();
        return text;
    }
    QTextCodec* codec = QTextCodec::codecForName("GBK");
    QTextCodec::ConverterState state;
    const QString text =
        codec ? codec->toUnicode(bytes.constData(), bytes.size(), &state) : QString();
    // Without a codec the result is not clean, and neither is input that stops halfway through a
    // two-byte character.
    if (clean)
        *clean = codec && state.invalidChars == 0 && state.remainingChars == 0;
    return text;
}
