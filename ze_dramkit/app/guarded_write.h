#pragma once

#include "image/image_edit.h"
#include "image/image_writer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class EditorNotifier;
class LockWaitBar;
class QMainWindow;
struct LangText;

// The window's questions around a write of the edit: the values that may be written only when
// the user says so, a file changed on disk since it was opened, a read-back that found other
// values; then the write itself and the report of what it did.
class GuardedWrite {
public:
    // `reopen` opens the file again from its field, when the user asks for a reload.
    GuardedWrite(ImageEdit& edit, EditorNotifier& notifier, QMainWindow& parent,
                 std::function<void()> reopen);

    // A window closed while a write waits for another writer of its file gives up the wait
    // first and closes once the write has returned: true when there was such a wait.
    bool cancel_wait_before_close();

    // Before a generation: a problem nobody may waive is said in the status bar, those the
    // user may are asked about. False when nothing is to be written; else `waived` holds what
    // the answers waive.
    bool confirm_invalid_values(QList<Waiver>& waived);
    // Writes the opened file; a file changed on disk since it was opened is asked about
    // (overwrite, reload, cancel), and a read-back that found other values offers "Write
    // anyway". Any other failure is shown in the road's texts. No value when nothing was written.
    // `waived`: what the user's answers to the questions before it waive.
    std::optional<Written> write_opened(WriteRequest request, const QList<Waiver>& waived,
                                        const LangText& failed_status, const LangText& failed_box);
    // The success of a generation, in the road's texts (%1 the file, %2 the change report),
    // or a warning when the file could not be kept for the user.
    void report_generated(const LangText& status, const LangText& box, const Written& written);

private:
    enum class ChangedAnswer { Overwrite, Reload, Cancel };
    ChangedAnswer ask_changed_on_disk(const QString& file);
    // The problems of the values as the user could be asked about them, one line each in the
    // window's language.
    QStringList problem_lines() const;
    // The generation's report followed by the values that lie outside their range or list.
    QString report_with_invalid(const QString& report) const;

    ImageEdit& edit_;
    EditorNotifier& notifier_;
    QMainWindow& parent_;
    std::function<void()> reopen_;
    // While a write waits for another writer of its file.
    LockWaitBar* lock_wait_ = nullptr;
    bool close_after_wait_ = false;
};
