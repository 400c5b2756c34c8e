#pragma once

#include <QString>
#include <QTemporaryDir>

// One zdk run's own engine context: the tools and description tables it was installed with
// and a private work directory that no other run shares and that is removed when the run ends.
class RunSession {
public:
    // `resources`: the --resources folder, or empty to look beside the program.
    RunSession(const QString& resources, bool verbose);
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    QString work_dir() const { return work_.path(); }

private:
    QTemporaryDir work_;
};
