#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A private working directory for one test: a copy of the staged resource/ and samples/,
// made the current directory for the workspace's lifetime.
class Workspace {
public:
    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    bool isValid() const { return valid_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return dir_.filePath(relative); }

    // Writes an executable shell script, for example a tool that prints a fixed listing.
    void write_script(const QString& relative, const QByteArray& body) const;
    void write_file(const QString& relative, const QByteArray& bytes) const;
    QByteArray read_file(const QString& relative) const;

private:
    QTemporaryDir dir_;
    QString previous_dir_;
    bool valid_ = false;
};

// A copy of the staged folder's resource/ and samples/ and of the given programs, in a
// temporary folder every user may enter: the checkout may lie in one only its owner can.
// A child started with its environment() finds it as its staged folder.
class OpenStage {
public:
    explicit OpenStage(const QStringList& programs);

    bool isValid() const { return valid_; }
    QString path() const { return dir_.path(); }
    QString program(const QString& name) const { return dir_.filePath(name); }
    // This process's environment, naming the stage, and the Qt platform's screen file copied
    // into it: everything a child run as another user reads lies in the stage.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir dir_;
    bool valid_ = false;
    QString platform_;
};

// The staged folder that the build made: the program, resource/ and samples/; in a child
// handed an OpenStage, that copy.
QString staged_dir();

// A file the build generated for the tests alone, such as release 2 of a sample.
QString fixture_file(const QString& name);
