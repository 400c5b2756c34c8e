#pragma once

#include "bench_floor_table.h"
#include "editor_session.h"
#include "workspace.h"

#include <QString>
#include <memory>

extern const QString kBenchChip;
extern const QString kBenchLanguage;

// The size that stands for the shipped sample DDR bin of the benchmark chip.
inline constexpr int kShippedSample = 0;

// A private working directory: the staged folder's copy, and either the shipped sample DDR bin
// of the benchmark chip with the shipped description tables (kShippedSample) or samplegen's
// synthetic DDR bin of N parameters with synthetic description tables of N rows.
class BenchWorkspace {
public:
    explicit BenchWorkspace(int count);

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    bool shipped() const { return shipped_; }
    // The number of parameters; for the shipped sample known once it has been opened.
    int count() const { return count_; }
    void set_count(int count) { count_ = count; }
    QString path() const { return workspace_.path(); }
    // Relative to the workspace, so the chip name check sees the chip in it.
    const QString& ddr_bin() const { return ddr_bin_; }
    // Where a generation writes the new DDR bin when it does not overwrite.
    QString new_ddr_bin() const;
    // Makes the workspace the working directory, as the program expects of its folder.
    void enter() const;

private:
    Workspace workspace_;
    int count_;
    bool shipped_;
    QString ddr_bin_;
    QString error_;
};

// An editor window on a workspace, with the floor's rows prepared from the same data and a
// floor table in a window of the editor's size.
class EditingFixture {
public:
    explicit EditingFixture(int count);

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    const BenchWorkspace& space() const { return space_; }
    Ui_login_ddrparam& editor() { return session_.editor(); }
    FloorTable& floor() { return *floor_; }
    // "133 (shipped sample)" or "2,000".
    QString size_text() const;

    // Confirms the DDR bin as typed into the path field; false unless every parameter arrived.
    bool open();

    QStringList all_labels, common_labels;
    QList<FloorRow> all_rows, common_rows;

private:
    BenchWorkspace space_;
    EditorSession session_;
    std::unique_ptr<FloorTable> floor_;
    QString error_;
};

QString bench_description_table();

// Runs a stand-in tool in the working directory and waits for it; true when it ended well and
// printed something.
bool run_tool_alone(const QString& program, const QStringList& arguments);
