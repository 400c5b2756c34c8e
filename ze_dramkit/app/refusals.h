#pragma once

#include <QString>

class EditorNotifier;
struct Failure;

// What the window says of a path or folder refused before anything was opened.
QString refusal_text(const Failure& failure, const QString& language);
// A path or folder refused before anything was opened: status bar and error box.
void show_refusal(const Failure& failure, EditorNotifier& notifier);
// A tool that could not be started (the maker's in the user's tools folder, say): its file and
// why, in the status bar, the trace and a box.
void report_unrunnable_tool(const Failure& failure, EditorNotifier& notifier);
// A file that gave no parameters: status bar and error box, with the reason when there is one.
void report_no_parameters(const Failure& failure, EditorNotifier& notifier);
