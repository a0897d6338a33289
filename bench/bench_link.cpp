// SPDX-License-Identifier: GPL-3.0-or-later
// The meter link on a busy machine: how late a frame reaches the log after its last byte
// came down the line, and whether every frame does, with the user interface held up now
// and then, and with every core kept busy by other processes.
#include "pacedline.h"
#include "programrig.h"
#include "testframes.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <time.h>

namespace {

// Reads the monotonic clock in microseconds, so a change of the wall clock during a run cannot
// bend a latency; for example tv_sec 5 and tv_nsec 2500000 give 5002500.
qint64 nowUs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

enum class Load { None, InterfaceHeld, EveryCoreBusy };

// Each iteration builds its own pseudo-terminal and program, sends 200 paced frames and pairs the
// moment each frame's last byte went out with the moment the log first held that frame.
void run(benchmark::State &state, Load load)
{
    for (auto _ : state) {
        QProcess stress;
        if (load == Load::EveryCoreBusy) {
            stress.start(QStringLiteral("stress-ng"),
                {"--cpu", QString::number(2 * QThread::idealThreadCount()), "--timeout", "120",
                    "--quiet"});
            stress.waitForStarted(5000);
        }
        PtyPair pty;
        ProgramRig rig;
        rig.form.MDIForm_Load(pty.slavePath());
        // Without the program online, no frame could reach the log, so the run stops here with an
        // error.
        if (!QTest::qWaitFor([&] { return rig.readout.online; }, 5000)) {
            state.SkipWithError("the program did not come online on the pseudo-terminal");
            return;
        }

        constexpr int kFrames = 200;
        std::vector<std::atomic<qint64>> lastByteUs(kFrames);
        std::vector<qint64> loggedUs(kFrames, 0);
        QObject::connect(&rig.comm, &SerialComm::OnComm, &rig.form, [&] {
            // Runs after the pipeline, which the main window connected first.
            const int n = rig.vars.recordCount;
            // Frame i becomes record i+1, so the record count n stamps slot n-1; the zero check
            // keeps only the first stamp when the slot fires again without the count moving on.
            if (n >= 1 && n <= kFrames && loggedUs[std::size_t(n - 1)] == 0)
                loggedUs[std::size_t(n - 1)] = nowUs();
        });
        PacedLine line(pty);
        for (int i = 0; i < kFrames; ++i) {
            // The frame's digits spell i, so each frame differs from the last: i=137 gives
            // {1,3,7,0,0}.
            line.send(meterFrame(1, 2, 0, {i / 100 % 10, i / 10 % 10, i % 10, 0, 0}), 8,
                [&lastByteUs, i] { lastByteUs[std::size_t(i)] = nowUs(); });
            if (load == Load::InterfaceHeld && i % 10 == 3) {
                // From frame 3 on, every tenth frame queues a sleep on the main thread, cycling
                // through 50, 200 and 1000 ms: i=3 gives 50, i=13 gives 200, i=23 gives 1000 and
                // i=33 gives 50 again.
                const int ms = (i / 10 % 3 == 0) ? 50 : (i / 10 % 3 == 1 ? 200 : 1000);
                line.at([&rig, ms] {
                    QMetaObject::invokeMethod(
                        &rig.form, [ms] { QThread::msleep(ulong(ms)); }, Qt::QueuedConnection);
                });
            }
            line.pause(60);
        }
        line.play();
        // A shortfall shows in the reported count; the latencies cover what arrived.
        (void)QTest::qWaitFor(
            [&] { return rig.vars.recordCount >= kFrames; }, int(line.lengthMs()) + 10000);
        line.wait();

        std::vector<double> latencyMs;
        for (int i = 0; i < std::min(rig.vars.recordCount, kFrames); ++i)
            latencyMs.push_back(
                double(loggedUs[std::size_t(i)] - lastByteUs[std::size_t(i)]) / 1000.0);
        std::sort(latencyMs.begin(), latencyMs.end());
        state.counters["sent"] = kFrames;
        state.counters["logged"] = rig.vars.recordCount;
        // With 200 latencies the median is element 100, the upper of the two middle ones; with
        // none it reads -1.
        state.counters["latency_median_ms"]
            = latencyMs.empty() ? -1 : latencyMs[latencyMs.size() / 2];
        state.counters["latency_max_ms"] = latencyMs.empty() ? -1 : latencyMs.back();
        stress.kill();
        stress.waitForFinished(3000);
    }
}

void BM_linePaced(benchmark::State &state)
{
    run(state, Load::None);
}
void BM_lineInterfaceHeld(benchmark::State &state)
{
    run(state, Load::InterfaceHeld);
}
void BM_lineEveryCoreBusy(benchmark::State &state)
{
    run(state, Load::EveryCoreBusy);
}
// Each load is one long run, reported in seconds.
BENCHMARK(BM_linePaced)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_lineInterfaceHeld)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_lineEveryCoreBusy)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
