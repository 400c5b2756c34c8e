#pragma once

#include <QString>
#include <QtGlobal>

// A lock owned by whoever holds the system's advisory lock on its file (flock on POSIX,
// LockFileEx on Windows) for as long as it works. The system drops that hold when its holder
// ends in any way, so a lock file nobody holds is stale at once whatever it contains: one
// left empty by a power cut, one of a run in another process namespace, one whose holder's
// process id was reused. The file's content only names the holder for the messages.
class OwnerLock {
public:
    enum class Mode {
        Own,     // the lock file is made when missing and removed on release
        Existing // an existing file is locked itself and left as it is
    };
    enum class Result { Taken, Busy, Failed };

    explicit OwnerLock(QString path, Mode mode = Mode::Own);
    ~OwnerLock();
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

    // One attempt, without waiting. Failed when the file cannot be opened or made; error()
    // then holds the system's error number.
    Result try_take();
    void release();
    bool held() const { return handle_ != kNoHandle; }
    int error() const { return error_; }

    // Who holds `path` as its file says: "PROGRAM (process PID)", or empty when it says
    // nothing (a holder that has not written it yet, or a lock file left empty).
    static QString holder_of(const QString& path);
    // True while some process holds the lock on the file at `path`, and for a file this user
    // may not open, whose holder cannot be asked; false when nobody holds it or there is no
    // such file.
    static bool is_held(const QString& path);

private:
    void write_holder();

    // A file descriptor on POSIX, a HANDLE on Windows.
    static constexpr qintptr kNoHandle = -1;
    QString path_;
    Mode mode_;
    qintptr handle_ = kNoHandle;
    int error_ = 0;
};
