#pragma once

#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class OwnerLock;

// One zdk run's own engine context: the tools and description tables it was installed with
// and a private work directory that no other run shares. Everything the run made lies in one
// temporary folder, removed when the run ends; the folders of runs killed outright are removed
// by the next run, which knows them by the lock they no longer hold.
class RunSession {
public:
    // `resources`: the --resources folder, or empty to look beside the program.
    RunSession(const QString& resources, bool verbose);
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // A path the engine can open for `path`: itself, or for a name holding bytes that are not
    // UTF-8 (kept as U+DC80..U+DCFF) a link to it in the private folder, as Qt names files
    // in UTF-8 only.
    QString reachable(const QString& path);
    static bool holds_foreign_bytes(const QString& path);
    // Standard input, copied into the private folder; throws ExitError when it cannot be.
    QString standard_input_copy();
    // A path of the private folder, or a temporary file beside a target, named as the user
    // knows it: the file given, standard input, the tool installed, zdk's work file; any other
    // path as it stands. The engine's failures name their files by it.
    QString shown_path(const QString& path) const;

    // The program a run starts as the tool `name` ("dramkit", "ldrjoin") and whose it is:
    // "maker's" when the per-user tools folder holds it, "stand-in" when the installed or
    // staged one runs, "from --resources" for a folder the user named.
    struct ToolInUse {
        QString path;
        QString origin;
    };
    ToolInUse tool_in_use(const QString& name) const;

private:
    bool resources_given_ = false;
    QTemporaryDir root_;
    std::unique_ptr<OwnerLock> alive_; // held while the run works, until root_ is removed
    QHash<QString, QString> links_;    // private link or tool copy -> the path the user gave
};
