#pragma once

#include <QString>

// A failure's detail as the window shows it. The engine words its own reasons, and the
// system's, in English; in Chinese each has its Chinese text. What a tool printed after them
// stays exactly as the tool printed it.
QString reason_words(const QString& detail, const QString& language);
