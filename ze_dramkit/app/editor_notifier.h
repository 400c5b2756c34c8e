#pragma once

#include <QString>

struct LangText;

// What the parts of the editor window ask of the window itself: the chip and language the start
// window chose, the window's texts, its status bar, its message boxes and its file dialog.
class EditorNotifier {
public:
    virtual QString window_chip() const = 0;
    virtual QString window_language() const = 0;
    virtual QString text(const LangText& text) const = 0;
    virtual void show_status(const QString& message) = 0;
    // Paints the status bar at once, while a long work keeps the event loop from doing so.
    virtual void paint_status() = 0;
    virtual void show_warning_message(const QString& text) = 0;
    virtual void show_error_message(const QString& text) = 0;
    virtual QString choose_file() = 0;

protected:
    ~EditorNotifier() = default;
};
