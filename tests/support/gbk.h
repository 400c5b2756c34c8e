#pragma once

#include <QByteArray>
#include <QString>

// GBK as the description tables hold it, through Qt's own codec where Qt has ICU and through
// Core5Compat's where it has none (Qt for Windows).
QByteArray to_gbk(const QString& text);
// `clean`, when given, tells whether every byte decoded.
QString from_gbk(const QByteArray& bytes, bool* clean = nullptr);
