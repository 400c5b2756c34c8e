#pragma once

#include <QString>

// A text in both of the window's languages, side by side.
struct LangText {
    const char* en;
    const char* zh;
};

// English when the language is exactly "English", Chinese for anything else (also "null").
QString pick_text(const QString& language, const LangText& text);
bool is_english(const QString& language);
