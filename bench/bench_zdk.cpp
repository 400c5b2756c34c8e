#include "bench_zdk.h"

#include "bench_fixture.h"

#include <QLocale>
#include <QProcess>

#include <map>
#include <memory>

namespace {

constexpr int kZdkSizes[] = {133, 8000};

std::map<int, std::unique_ptr<SyntheticWorkspace>>& spaces() {
    static std::map<int, std::unique_ptr<SyntheticWorkspace>> made;
    return made;
}

bool run_program(const QString& program, const QStringList& arguments, int expected_status) {
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == expected_status;
}

struct ZdkCase {
    const char* name;
    int status; // diff of a DDR bin and its edited copy reports differences
    QStringList (*zdk)(const SyntheticWorkspace&);
    QStringList (*floor)(const SyntheticWorkspace&);
};

QString edited(const SyntheticWorkspace& space) {
    return QString(space.ddr_bin()).replace(QStringLiteral(".bin"), QStringLiteral("_new.bin"));
}

QString resources(const SyntheticWorkspace& space) {
    return space.path() + QStringLiteral("/resource");
}

QString dramkit(const SyntheticWorkspace& space) {
    return resources(space) + QStringLiteral("/tools/dramkit");
}

const ZdkCase kCases[] = {
    {"zdk_get", 0,
     [](const SyntheticWorkspace& s) {
         return QStringList{QStringLiteral("get"), s.ddr_bin(), QStringLiteral("lp4x_freq"),
                            QStringLiteral("--resources"), resources(s)};
     },
     [](const SyntheticWorkspace& s) {
         return QStringList{QStringLiteral("get"), dramkit(s), s.ddr_bin(),
                            QStringLiteral("lp4x_freq")};
     }},
    {"zdk_set", 0,
     [](const SyntheticWorkspace& s) {
         return QStringList{QStringLiteral("set"), s.ddr_bin(), QStringLiteral("lp4x_freq=2000"),
                            QStringLiteral("--resources"), resources(s)};
     },
     [](const SyntheticWorkspace& s) {
         return QStringList{QStringLiteral("set"), dramkit(s), s.ddr_bin(),
                            QStringLiteral("lp4x_freq=2000")};
     }},
    {"zdk_diff", 1,
     [](const SyntheticWorkspace& s) {
         return QStringList{QStringLiteral("diff"), s.ddr_bin(), edited(s),
                            QStringLiteral("--resources"), resources(s)};
     },
     [](const SyntheticWorkspace& s) {
         return QStringList{QStringLiteral("diff"), dramkit(s), s.ddr_bin(), edited(s)};
     }},
};

} // namespace

void register_zdk(int repetitions) {
    for (int n : kZdkSizes) {
        auto space = std::make_unique<SyntheticWorkspace>(n);
        if (!space->ok())
            continue;
        const SyntheticWorkspace* s = space.get();
        spaces()[n] = std::move(space);
        for (const ZdkCase& c : kCases) {
            for (const bool floor : {false, true}) {
                const std::string name =
                    std::string(c.name) + (floor ? "_floor/" : "/") + std::to_string(n);
                const QString program =
                    floor ? QStringLiteral(ZE_ZDK_FLOOR) : QStringLiteral(ZE_STAGE_DIR "/zdk");
                const QStringList arguments = floor ? c.floor(*s) : c.zdk(*s);
                // Both kinds of diff need the edited copy that a set writes.
                const int status = c.status;
                benchmark::RegisterBenchmark(
                    name.c_str(),
                    [s, program, arguments, status](benchmark::State& state) {
                        s->enter();
                        if (!run_program(QStringLiteral(ZE_STAGE_DIR "/zdk"),
                                         {QStringLiteral("set"), s->ddr_bin(),
                                          QStringLiteral("lp4x_freq=2000"),
                                          QStringLiteral("--resources"), resources(*s)},
                                         0))
                            state.SkipWithError("zdk set failed");
                        for (auto _ : state) {
                            if (!run_program(program, arguments, status)) {
                                state.SkipWithError("the run failed");
                                break;
                            }
                        }
                    })
                    ->Repetitions(repetitions)
                    ->ReportAggregatesOnly(true)
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(0.1);
            }
        }
    }
}

QList<Comparison> zdk_comparisons() {
    const struct {
        const char* label;
        const char* bench;
        double target;
    } rows[] = {
        {"zdk get", "zdk_get", 1.2}, {"zdk set", "zdk_set", 1.3}, {"zdk diff", "zdk_diff", 1.2}};
    QList<Comparison> list;
    for (const auto& row : rows) {
        for (int n : kZdkSizes) {
            const QString s = QString::number(n);
            list.append({QString::fromLatin1(row.label), QLocale(QLocale::English).toString(n),
                         QString::fromLatin1(row.bench) + "/" + s,
                         QString::fromLatin1(row.bench) + "_floor/" + s, row.target});
        }
    }
    return list;
}
