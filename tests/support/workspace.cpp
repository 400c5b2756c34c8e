/*
 * Builds the temporary folders that tests run in by copying the staged resource and samples trees.
 * Workspace makes its copy the current directory, so relative paths resolve inside it, and returns
 * to the previous one at the end. OpenStage prepares a copy for a child process and hands over its
 * place in an environment variable, which staged_dir() prefers to the built-in path. Both note a
 * failed setup in valid_ instead of throwing, so check isValid() before use.
 */
#include "workspace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A source that is no directory counts as copied. QFile::copy never overwrites, so a file already
// at the target makes the whole copy fail.
bool copy_tree(const QString& from, const QString& to) {
    if (!QFileInfo(from).isDir())
        return true;
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // With from = /s/resource, the entry /s/resource/tools/a goes to tools/a below the target.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

const char kStageVariable[] = "ZE_TEST_STAGE_DIR";

} // namespace

QString staged_dir() {
    const QString handed = qEnvironmentVariable(kStageVariable);
    return handed.isEmpty() ? QStringLiteral(ZE_STAGE_DIR) : handed;
}

// QTemporaryDir lets in its owner alone, so read and enter rights for group and others are added
// before anything is copied.
OpenStage::OpenStage(const QStringList& programs) {
    valid_ = dir_.isValid() &&
             QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther) &&
             copy_tree(staged_dir() + QStringLiteral("/resource"),
                       dir_.filePath(QStringLiteral("resource"))) &&
             copy_tree(staged_dir() + QStringLiteral("/samples"),
                       dir_.filePath(QStringLiteral("samples")));
    // Programs lie side by side under their bare file names, so two of the same name would leave
    // the stage invalid.
    for (const QString& program : programs)
        valid_ = valid_ && QFile::copy(program, dir_.filePath(QFileInfo(program).fileName()));
    // "offscreen:configfile=PATH", PATH in the source folder, which may lie under /root.
    platform_ = qEnvironmentVariable("QT_QPA_PLATFORM");
    // The path ends at the next colon, so options after it survive:
    // offscreen:configfile=/root/a/s.json becomes offscreen:configfile=STAGE/s.json.
    static const QRegularExpression config(QStringLiteral("configfile=([^:]+)"));
    const QRegularExpressionMatch match = config.match(platform_);
    if (match.hasMatch()) {
        const QString copy = dir_.filePath(QFileInfo(match.captured(1)).fileName());
        valid_ = valid_ && QFile::copy(match.captured(1), copy);
        platform_.replace(match.capturedStart(1), match.capturedLength(1), copy);
    }
}

QProcessEnvironment OpenStage::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kStageVariable), dir_.path());
    if (!platform_.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform_);
    return env;
}

QString fixture_file(const QString& name) {
    return QStringLiteral(ZE_FIXTURE_DIR "/") + name;
}

Workspace::Workspace()
    : previous_dir_(QDir::currentPath()) {
    // The chain stops at the first failure, so the current directory changes only after both
    // copies succeeded.
    valid_ =
        dir_.isValid() &&
        copy_tree(staged_dir() + QStringLiteral("/resource"), file(QStringLiteral("resource"))) &&
        copy_tree(staged_dir() + QStringLiteral("/samples"), file(QStringLiteral("samples"))) &&
        QDir::setCurrent(dir_.path());
}

Workspace::~Workspace() {
    // This runs before dir_ is destroyed and its folder removed, which some systems refuse for a
    // current directory.
    QDir::setCurrent(previous_dir_);
}

void Workspace::write_file(const QString& relative, const QByteArray& bytes) const {
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile out(target);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(bytes);
}

void Workspace::write_script(const QString& relative, const QByteArray& body) const {
    const QString target = file(relative);
    // Removing the old file first drops its permissions and, where it is a link, replaces the link
    // instead of writing through it.
    QFile::remove(target);
    write_file(relative, "#!/bin/sh\n" + body);
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ExeGroup);
}

QByteArray Workspace::read_file(const QString& relative) const {
    QFile in(file(relative));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}
