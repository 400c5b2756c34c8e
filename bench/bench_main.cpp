// Times every editing path of the program against its floor on synthetic sets of 500, 2,000
// and 8,000 parameters, prints the table and, with --markdown=<file>, writes it there.

#include "bench_bare_table.h"
#include "bench_fixture.h"
#include "bench_memory.h"
#include "bench_report.h"
#include "bench_startup.h"
#include "bench_zdk.h"

#include "modal_answerer.h"
#include "params/chip_table.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChildEvent>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QStringDecoder>
#include <QTableWidget>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kRepetitions = 10;
constexpr int kSizes[] = {500, 2000, 8000};
constexpr int kMemorySize = 8000;

using Clock = std::chrono::steady_clock;

benchmark::internal::Benchmark* timed(benchmark::internal::Benchmark* bench) {
    return bench->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

// Repeats each case for at least this long, so the fast ones are not one noisy iteration.
benchmark::internal::Benchmark* auto_iterated(benchmark::internal::Benchmark* bench) {
    return timed(bench)->MinTime(0.1);
}

bool run_tool_alone(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    return process.waitForFinished(-1) && process.exitCode() == 0 &&
           !process.readAllStandardOutput().isEmpty();
}

// Closes the information box at the end of a generation the moment it is shown. The
// generation is timed without its box: the clock stops when the box is created, which the
// editor hears of as a child added to it.
class BoxStopwatch : public QObject {
public:
    explicit BoxStopwatch(QWidget& editor)
        : editor_(editor) {
        editor_.installEventFilter(this);
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (box == last_child_)
                created_ = last_child_added_;
            text_ = box->text();
            box->done(QMessageBox::Ok);
        });
        timer_.start();
    }
    ~BoxStopwatch() override { editor_.removeEventFilter(this); }
    std::optional<Clock::time_point> take() { return std::exchange(created_, std::nullopt); }
    const QString& text() const { return text_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &editor_ && event->type() == QEvent::ChildAdded) {
            last_child_added_ = Clock::now();
            last_child_ = static_cast<QChildEvent*>(event)->child();
        }
        return false;
    }

private:
    QWidget& editor_;
    QTimer timer_;
    QObject* last_child_ = nullptr;
    Clock::time_point last_child_added_;
    std::optional<Clock::time_point> created_;
    QString text_;
};

// An opened DDR bin with one value edited, so the change report has a line to show; times a
// generation up to its information box and the stand-in's apply run alone on its output.
class Generation {
public:
    explicit Generation(EditingFixture& fixture)
        : fixture_(fixture) {
        opened_ = fixture_.open();
        settle();
        QTableWidget& table = *fixture_.editor().tableWidget;
        for (int row = 0; row < table.rowCount(); ++row) {
            QTableWidgetItem* value = table.item(row, 1);
            if (value && !table.cellWidget(row, 1) && value->flags() != Qt::ItemIsEnabled) {
                value->setText(QStringLiteral("7"));
                break;
            }
        }
        stopwatch_.emplace(fixture_.editor());
        // The apply run alone needs the generated DDR bin and apply file of a first generation.
        generate();
    }

    std::optional<double> generate() {
        const Clock::time_point start = Clock::now();
        fixture_.editor().clicked_button_db_gen();
        const std::optional<Clock::time_point> created = stopwatch_->take();
        if (!created)
            return std::nullopt;
        return std::chrono::duration<double>(*created - start).count();
    }

    std::optional<double> apply_alone() {
        const QString target =
            QStringLiteral("synthetic/ze7560_synthetic_%1_new.bin").arg(fixture_.space().count());
        const Clock::time_point start = Clock::now();
        if (!run_tool_alone(QStringLiteral("resource/tools/dramkit"),
                            {QStringLiteral("output/gen_param_new.txt"), target}))
            return std::nullopt;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    bool opened() const { return opened_; }
    bool reported_edit() const { return stopwatch_->text().contains(QStringLiteral(" => 7")); }

private:
    EditingFixture& fixture_;
    bool opened_ = false;
    std::optional<BoxStopwatch> stopwatch_;
};

void register_view(int n, const SyntheticWorkspace& space) {
    const std::string size = std::to_string(n);
    auto_iterated(
        benchmark::RegisterBenchmark(("view/" + size).c_str(), [&space](benchmark::State& state) {
            space.enter();
            for (auto _ : state) {
                const Outcome<DescriptionView> result = get_description_view(
                    bench_description_table(), QStringLiteral("COMMON"), kBenchLanguage);
                if (!result.ok() || result.value().rows.isEmpty()) {
                    state.SkipWithError("no description view");
                    break;
                }
                benchmark::DoNotOptimize(result.value().rows.size());
            }
        }));
    auto_iterated(benchmark::RegisterBenchmark(("view_floor/" + size).c_str(), [&space](
                                                                                   benchmark::State&
                                                                                       state) {
        space.enter();
        const QStringList paths{chip_table::generic_description_table(), bench_description_table()};
        for (auto _ : state) {
            for (const QString& path : paths) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    state.SkipWithError("description table unreadable");
                QStringDecoder gbk("GBK");
                const QString text = gbk(file.readAll());
                benchmark::DoNotOptimize(text.size());
            }
        }
    }));
}

void register_editing(int n, EditingFixture& fixture) {
    const std::string size = std::to_string(n);
    const QString all = QStringLiteral("DRAM_TYPE_ALL");
    auto reg = [&](const std::string& name, auto body) {
        return auto_iterated(benchmark::RegisterBenchmark(
            (name + "/" + size).c_str(), [&fixture, body](benchmark::State& state) {
                fixture.space().enter();
                body(state, fixture);
            }));
    };
    auto expect_rows = [](benchmark::State& state, const QTableWidget& table, qsizetype rows) {
        if (table.rowCount() != rows)
            state.SkipWithError("the table does not show the expected rows");
    };

    reg("display", [all, expect_rows](benchmark::State& state, EditingFixture& f) {
        for (auto _ : state) {
            f.editor().show_ddr_params_tableWidget(bench_description_table(), all);
            settle();
        }
        expect_rows(state, *f.editor().tableWidget, f.all_rows.size());
    });
    reg("display_floor", [expect_rows](benchmark::State& state, EditingFixture& f) {
        for (auto _ : state) {
            fill_bare_table(*f.editor().tableWidget, f.all_labels, f.all_rows, f.no_editor());
            settle();
        }
        expect_rows(state, *f.editor().tableWidget, f.all_rows.size());
    });
    reg("switch", [all, expect_rows](benchmark::State& state, EditingFixture& f) {
        f.editor().show_ddr_params_tableWidget(bench_description_table(), all);
        settle();
        for (auto _ : state) {
            f.editor().clicked_button_all();
            settle();
        }
        expect_rows(state, *f.editor().tableWidget, f.all_rows.size());
    });
    reg("switch_floor", [expect_rows](benchmark::State& state, EditingFixture& f) {
        fill_bare_table(*f.editor().tableWidget, f.all_labels, f.all_rows, f.no_editor());
        settle();
        for (auto _ : state) {
            benchmark::DoNotOptimize(read_every_text(*f.editor().tableWidget));
            fill_bare_table(*f.editor().tableWidget, f.all_labels, f.all_rows, f.no_editor());
            settle();
        }
        expect_rows(state, *f.editor().tableWidget, f.all_rows.size());
    });
    reg("open", [expect_rows](benchmark::State& state, EditingFixture& f) {
        ModalAnswerer answerer;
        for (auto _ : state) {
            if (!f.open())
                state.SkipWithError("the DDR bin did not open");
            settle();
        }
        expect_rows(state, *f.editor().tableWidget, f.common_rows.size());
        if (!answerer.seen().isEmpty())
            state.SkipWithError("opening showed a message box");
    });
    reg("open_floor", [expect_rows](benchmark::State& state, EditingFixture& f) {
        const QStringList dump{QStringLiteral("-g"), QStringLiteral("output/gen_param.txt"),
                               f.space().ddr_bin()};
        for (auto _ : state) {
            if (!run_tool_alone(QStringLiteral("resource/tools/dramkit"), dump))
                state.SkipWithError("dramkit dump failed");
            fill_bare_table(*f.editor().tableWidget, f.common_labels, f.common_rows, f.no_editor());
            settle();
        }
        expect_rows(state, *f.editor().tableWidget, f.common_rows.size());
    });
    // The generation and the apply run alone take turns in both benchmarks, each timing its own
    // part: files just written and a tool just run leave the machine in the same state for both.
    reg("generate", [](benchmark::State& state, EditingFixture& f) {
        Generation generation(f);
        if (!generation.opened())
            state.SkipWithError("the DDR bin did not open");
        for (auto _ : state) {
            if (!generation.apply_alone()) {
                state.SkipWithError("dramkit apply failed");
                break;
            }
            const std::optional<double> seconds = generation.generate();
            if (!seconds) {
                state.SkipWithError("no information box after generating");
                break;
            }
            state.SetIterationTime(*seconds);
        }
        if (!generation.reported_edit())
            state.SkipWithError("the change report misses the edited value");
    })->UseManualTime();
    reg("generate_floor", [](benchmark::State& state, EditingFixture& f) {
        Generation generation(f);
        if (!generation.opened())
            state.SkipWithError("the DDR bin did not open");
        for (auto _ : state) {
            if (!generation.generate()) {
                state.SkipWithError("no information box after generating");
                break;
            }
            const std::optional<double> seconds = generation.apply_alone();
            if (!seconds) {
                state.SkipWithError("dramkit apply failed");
                break;
            }
            state.SetIterationTime(*seconds);
        }
    })->UseManualTime();
}

void register_startup(MapWatcher& watcher) {
    auto startup = [&watcher](const QString& program, const QStringList& arguments) {
        return [&watcher, program, arguments](benchmark::State& state) {
            if (!watcher.ok()) {
                state.SkipWithError("no X display to watch (run under xvfb-run)");
                return;
            }
            for (auto _ : state) {
                const std::optional<double> seconds =
                    watcher.time_to_first_window(program, arguments, QStringLiteral(ZE_STAGE_DIR));
                if (!seconds) {
                    state.SkipWithError("no window was shown");
                    break;
                }
                state.SetIterationTime(*seconds);
            }
        };
    };
    const QString floor = QStringLiteral(ZE_STARTUP_FLOOR);
    const struct {
        const char* name;
        QString program;
        QStringList arguments;
    } programs[] = {{"startup", QStringLiteral(ZE_STAGE_DIR "/ze_dramkit"), {}},
                    {"startup_floor", floor, {}},
                    {"startup_text_floor", floor, {QStringLiteral("--text")}}};
    for (const auto& p : programs) {
        timed(benchmark::RegisterBenchmark(p.name, startup(p.program, p.arguments)))
            ->UseManualTime()
            ->Iterations(3);
    }
}

void register_memory(const SyntheticWorkspace& space) {
    for (const char* mode : {"product", "floor"}) {
        const std::string name =
            std::string(mode == std::string("product") ? "memory" : "memory_floor");
        timed(benchmark::RegisterBenchmark(name.c_str(), [&space, mode](benchmark::State& state) {
            double peak = 0;
            for (auto _ : state) {
                const std::optional<double> mib =
                    peak_mib_of_child(QString::fromLatin1(mode), space.path(), space.count());
                if (!mib) {
                    state.SkipWithError("the memory child failed");
                    break;
                }
                peak = *mib;
            }
            state.counters["peak_MiB"] = peak;
        }))->Iterations(1);
    }
}

QList<Comparison> comparisons() {
    QList<Comparison> list;
    auto size_text = [](int n) { return QLocale(QLocale::English).toString(n); };
    for (int n : kSizes) {
        const QString s = QString::number(n);
        list.append(
            {QStringLiteral("description view"), size_text(n), "view/" + s, "view_floor/" + s, 3});
    }
    list.append({QStringLiteral("view growth (8,000 ÷ 2,000; linear is 4)"),
                 QStringLiteral("8,000 / 2,000"), QStringLiteral("view/8000"),
                 QStringLiteral("view/2000"), 4.6});
    const struct {
        const char* name;
        const char* bench;
        double target;
    } cases[] = {{"table display", "display", 1.25},
                 {"type switch", "switch", 1.3},
                 {"open", "open", 1.3},
                 {"generate", "generate", 1.5}};
    for (const auto& c : cases) {
        for (int n : kSizes) {
            const QString s = QString::number(n);
            list.append({QString::fromLatin1(c.name), size_text(n),
                         QString::fromLatin1(c.bench) + "/" + s,
                         QString::fromLatin1(c.bench) + "_floor/" + s, c.target});
        }
    }
    list.append({QStringLiteral("start-up"), QStringLiteral("—"), QStringLiteral("startup"),
                 QStringLiteral("startup_floor"), 1.2});
    // Where the start-up time goes: the first text laid out sets up the system's fonts.
    list.append({QStringLiteral("start-up beside an empty window with one line of text"),
                 QStringLiteral("—"), QStringLiteral("startup"),
                 QStringLiteral("startup_text_floor"), 0});
    list.append({QStringLiteral("one line of text in the empty window"), QStringLiteral("—"),
                 QStringLiteral("startup_text_floor"), QStringLiteral("startup_floor"), 0});
    Comparison memory{QStringLiteral("memory"),
                      size_text(kMemorySize),
                      QStringLiteral("memory"),
                      QStringLiteral("memory_floor"),
                      1.5,
                      "peak_MiB",
                      QStringLiteral("MiB")};
    list.append(memory);
    return list;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && QByteArray(argv[1]) == kMemoryChildFlag) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return run_memory_child(argc, argv, QString::fromLocal8Bit(argv[2]),
                                QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
    }
    QString markdown;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--markdown="))
            markdown = QString::fromLocal8Bit(arg.mid(11));
        else
            args.push_back(argv[i]);
    }
    int bench_argc = static_cast<int>(args.size());
    benchmark::Initialize(&bench_argc, args.data());

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(bench_argc, args.data());

    std::map<int, std::unique_ptr<EditingFixture>> fixtures;
    for (int n : kSizes) {
        auto fixture = std::make_unique<EditingFixture>(n);
        if (!fixture->ok()) {
            std::fprintf(stderr, "synthetic set of %d: %s\n", n, qPrintable(fixture->error()));
            return 1;
        }
        fixtures[n] = std::move(fixture);
    }
    for (int n : kSizes)
        register_view(n, fixtures[n]->space());
    for (int n : kSizes)
        register_editing(n, *fixtures[n]);
    MapWatcher watcher;
    register_startup(watcher);
    register_memory(fixtures[kMemorySize]->space());
    register_zdk(kRepetitions);

    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    const QList<ComparisonResult> results = compare(collector, comparisons() + zdk_comparisons());
    const QString report = performance_report(results, collector.failures(), kRepetitions);
    std::printf("\n%s", report.toUtf8().constData());
    if (!markdown.isEmpty()) {
        QFile out(markdown);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
            out.write(report.toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(markdown));
            return 1;
        }
    }
    fixtures.clear();
    return 0;
}
