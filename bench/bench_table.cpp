// SPDX-License-Identifier: GPL-3.0-or-later
// The reading table's cost per reading with an empty and with a full log, and the
// printout of a full log to PDF.
#include "core/dialogs/messagebox.h"
#include "core/files/filedialog.h"
#include "core/log/gvarmod.h"
#include "core/page/chartpage.h"
#include "core/print/tableprint.h"
#include "core/time/clock.h"
#include "core/time/localeforms.h"
#include "platform/gui/qtprinter.h"
#include "ui/table/dataform.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

class NoDialog final : public FileDialog {
public:
    QString askSaveFileName(const QString &, const QString &) override { return {}; }
};

class NoMessages final : public MessageBox {
public:
    bool askYesNo(const QString &) override { return false; }
    void tell(const QString &) override { }
};

class FixedClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2012, 5, 14), QTime(7, 3, 31)); }
};

const QString kFunc = QStringLiteral("DC Spannung");
const QString kUnit = QStringLiteral("V");
const QString kStamp = QStringLiteral("14.05.2012\\07:03:31");

// What the pipeline does to the table for one reading, with the record it stores.
void oneReading(GVarMod &vars, DataForm &form)
{
    const int n = vars.appendRecord();
    const QString value = QString::number(n % 1000);
    ReadingRecord &r = vars.log[n];
    r = {n, double(n % 1000), kFunc, kStamp, kUnit, value};
    form.recordStored(n);
}

long maxRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Printed first, so that the peak memory it reports is its own.
// records: the log printed (50000: 1389 pages). Run one size per process for its own
// peak memory: ru_maxrss only ever grows.
void BM_PrintTablePdf(benchmark::State &state)
{
    const int records = int(state.range(0));
    GVarMod vars;
    for (int n = 1; n <= records; ++n) {
        vars.appendRecord();
        vars.log[n]
            = {n, double(n), kFunc, kStamp, kUnit, QString::number(n) + QStringLiteral(".000")};
    }
    FixedClock clock;
    const LocaleForms forms(QLocale(QLocale::German, QLocale::Germany));
    NoMessages messages;
    const QString path = QDir::temp().filePath(QStringLiteral("bench_table.pdf"));
    const long before = maxRssKiB();
    bool ok = true;
    for (auto _ : state) {
        QtPrinter printer = QtPrinter::toPdfFile(path);
        ok &= printTable(printer, vars, forms, clock, messages);
    }
    const long after = maxRssKiB();
    if (!ok)
        state.SkipWithError("the printout failed");
    state.counters["maxrss_before_MiB"] = double(before) / 1024;
    state.counters["maxrss_after_MiB"] = double(after) / 1024;
    state.counters["pdf_MiB"] = double(QFile(path).size()) / (1024 * 1024);
    QFile::remove(path);
}
BENCHMARK(BM_PrintTablePdf)->Arg(50000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The shown table taking readings, each followed by the event processing that lays out
// and paints the view. rows: the readings the table holds once the measured one is in.
// The small tables are emptied and refilled between readings, outside the timing; with a
// full log the last 1000 readings before 50000 are measured. Every reading repaints the
// visible rows, as all of them move down one; 30 rows fill the grid as 50000 do, so the
// two show what the size of the log itself costs.
void BM_TableReading(benchmark::State &state)
{
    const int rows = int(state.range(0));
    GVarMod vars;
    FixedClock clock;
    const LocaleForms forms(QLocale(QLocale::German, QLocale::Germany));
    NoDialog dialog;
    NoMessages messages;
    ChartPage page(vars);
    QtPrinter printer
        = QtPrinter::toPdfFile(QDir::temp().filePath(QStringLiteral("bench_unused.pdf")));
    DataForm form(vars, page, clock, forms, dialog, messages, printer, [] {});
    form.Form_Load();
    form.show();
    const bool full = rows > 1000;
    auto refill = [&](int count) {
        while (vars.recordCount < count)
            oneReading(vars, form);
    };
    refill(full ? ReadingLog::capacity - 1000 : rows - 1);
    QCoreApplication::processEvents();

    for (auto _ : state) {
        if (!full) {
            state.PauseTiming();
            vars.clearLog();
            form.resetTable(QStringLiteral("Funk"));
            refill(rows - 1);
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        oneReading(vars, form);
        QCoreApplication::processEvents();
    }
    state.counters["rows_at_end"] = double(form.Rows());
}
BENCHMARK(BM_TableReading)
    ->Arg(1)
    ->Arg(30)
    ->Arg(50000)
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
        qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
