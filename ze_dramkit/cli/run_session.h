#pragma once

#include <QString>
#include <QTemporaryDir>

// One zdk run's own engine context: the tools and description tables it was installed with
// and a private work directory that no other run shares. Everything the run made lies in one
// temporary folder, removed when the run ends; the folders of runs killed outright are removed
// by the next run.
class RunSession {
public:
    // `resources`: the --resources folder, or empty to look beside the program.
    RunSession(const QString& resources, bool verbose);
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

private:
    QTemporaryDir root_;
};
