// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a full log of 50000 records in each format: time and peak memory.
#include "fakeclock.h"
#include "logfixture.h"

#include "core/files/logfiles.h"
#include "core/files/saveflow.h"
#include "core/time/localeforms.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// Peak resident memory of this process in kilobytes, which only grows over its life.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The log is built once, on the first call, and both benchmarks write the same records, so
// building it is never timed.
GVarMod &fullLog()
{
    static GVarMod vars;
    if (vars.recordCount == 0)
        while (!vars.isFull())
            addRecord(vars, QStringLiteral("DC Spannung"), QStringLiteral("12.345"),
                QStringLiteral("V"), QStringLiteral("14.05.2012\\07:03:31"), 12.345);
    return vars;
}

void BM_writeTextReport(benchmark::State &state)
{
    const GVarMod &vars = fullLog();
    const LocaleForms forms(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir dir;
    for (auto _ : state) {
        QString error;
        const QByteArray bytes
            = textReportBytes(vars, QStringLiteral("Kalvendo Report"), forms, FakeClock().now());
        benchmark::DoNotOptimize(writeWholeFile(dir.filePath("report.txt"), bytes, &error));
        state.counters["bytes"] = double(bytes.size());
    }
    // Taken after the loop, this peak also holds the log's build and any benchmark run before.
    state.counters["peak_rss_MB"] = double(peakKilobytes()) / 1024.0;
}
BENCHMARK(BM_writeTextReport)->Unit(benchmark::kMillisecond);

void BM_writeTabExport(benchmark::State &state)
{
    const GVarMod &vars = fullLog();
    QTemporaryDir dir;
    for (auto _ : state) {
        QString error;
        const QByteArray bytes = tabExportBytes(vars);
        benchmark::DoNotOptimize(writeWholeFile(dir.filePath("export.xls"), bytes, &error));
        state.counters["bytes"] = double(bytes.size());
    }
    state.counters["peak_rss_MB"] = double(peakKilobytes()) / 1024.0;
}
BENCHMARK(BM_writeTabExport)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
