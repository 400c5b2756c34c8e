#pragma once

#include "bench_bare_table.h"
#include "editor_session.h"
#include "workspace.h"

#include <QString>
#include <memory>

#include "app/empty_delegate.h"

extern const QString kBenchChip;
extern const QString kBenchLanguage;

// A workspace whose description tables are samplegen's synthetic ones of N rows, with the
// synthetic DDR bin of N parameters beside them.
class SyntheticWorkspace {
public:
    explicit SyntheticWorkspace(int count);

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    int count() const { return count_; }
    QString path() const { return workspace_.path(); }
    // Relative to the workspace, so the chip name check sees the chip in it.
    const QString& ddr_bin() const { return ddr_bin_; }
    // Makes the workspace the working directory, as the program expects of its folder.
    void enter() const;

private:
    Workspace workspace_;
    int count_;
    QString ddr_bin_;
    QString error_;
};

// An editor window on a synthetic set, with the floor's rows prepared from the same data.
class EditingFixture {
public:
    explicit EditingFixture(int count);

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    const SyntheticWorkspace& space() const { return space_; }
    Ui_login_ddrparam& editor() { return session_.editor(); }
    EmptyDelegate* no_editor() const { return no_editor_; }

    // Confirms the synthetic DDR bin as typed into the path field; false unless every
    // parameter arrived.
    bool open();

    QStringList all_labels, common_labels;
    QList<BareRow> all_rows, common_rows;

private:
    SyntheticWorkspace space_;
    EditorSession session_;
    EmptyDelegate* no_editor_ = nullptr;
    QString error_;
};

QString bench_description_table();
