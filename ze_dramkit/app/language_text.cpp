/*
 * Decodes the chosen text as UTF-8, so both strings must be stored so.
 */
#include "language_text.h"

bool is_english(const QString& language) {
    return language == QLatin1String("English");
}

QString pick_text(const QString& language, const LangText& text) {
    return QString::fromUtf8(is_english(language) ? text.en : text.zh);
}
