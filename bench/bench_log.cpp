// SPDX-License-Identifier: GPL-3.0-or-later
// The headless logger's footprint, measured on the real program over a pseudo-terminal with
// the meter simulator: processor use at the meter's fastest pace, and peak memory and lost
// readings over long runs at the simulator's fastest pace.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString startSimulator(QProcess &simulator, const QStringList &arguments)
{
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(QStringLiteral(KALVENDO_METERSIM), arguments);
    if (!simulator.waitForReadyRead(5000))
        return {};
    return QString::fromLocal8Bit(simulator.readLine()).trimmed();
}

// The logger as a child of its own, so that wait4() gives its own peak memory.
pid_t spawnLogger(const QStringList &arguments)
{
    QList<QByteArray> args{QByteArrayLiteral(KALVENDO_LOG_EXE)};
    for (const QString &a : arguments)
        args << a.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Processor time of a running process so far, in seconds, from the scheduler's own account
// of each thread (exact, where utime and stime are sampled at the clock's ticks); and of the
// line's reader thread alone.
struct CpuSeconds {
    double all = 0;
    double line = 0;
};
CpuSeconds processCpuSeconds(pid_t pid)
{
    CpuSeconds out;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + u'/' + task + QStringLiteral("/schedstat"));
        QFile comm(tasks + u'/' + task + QStringLiteral("/comm"));
        if (!stat.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly))
            continue;
        const double seconds = stat.readAll().split(' ').value(0).toDouble() / 1e9;
        out.all += seconds;
        if (comm.readAll().trimmed() == "kalvendo-line")
            out.line += seconds;
    }
    return out;
}

qint64 linesIn(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    qint64 n = 0;
    while (!f.atEnd())
        n += f.read(1 << 20).count('\n');
    return n;
}

// At the meter's fastest pace: a frame (33 ms on the line) and the shortest pause the
// frames are told apart by (40 ms), about 14 readings a second, written to a file that is
// synced every second.
void BM_logCpuAtFastestPacing(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        QProcess simulator;
        const QString device
            = startSimulator(simulator, {"--interval", "40", "--wait-open", "--settle", "100"});
        const QString output = dir.filePath("log.csv");
        const pid_t pid = spawnLogger({"--port", device, "--output", output, "--quiet"});
        QThread::msleep(2000); // started and settled
        const CpuSeconds cpuStart = processCpuSeconds(pid);
        const qint64 linesStart = linesIn(output);
        QElapsedTimer wall;
        wall.start();
        QThread::sleep(unsigned(state.range(0)));
        const CpuSeconds cpuEnd = processCpuSeconds(pid);
        const double seconds = double(wall.elapsed()) / 1000.0;
        const qint64 lines = linesIn(output) - linesStart;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        simulator.terminate();
        simulator.waitForFinished();
        state.counters["cpu_percent_of_a_core"] = 100.0 * (cpuEnd.all - cpuStart.all) / seconds;
        state.counters["line_thread_percent"] = 100.0 * (cpuEnd.line - cpuStart.line) / seconds;
        state.counters["readings_per_s"] = double(lines) / seconds;
        state.counters["exit_status"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
}
BENCHMARK(BM_logCpuAtFastestPacing)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);

// At the simulator's fastest pace: bursts of 500 frames back to back, each followed by the
// shortest quiet the frames are told apart by, no line time. The logger keeps nothing in
// memory, so its peak after 200000 readings is the one after 10000.
void BM_logPeakMemory(benchmark::State &state)
{
    const int readings = int(state.range(0));
    for (auto _ : state) {
        QTemporaryDir dir;
        QFile script(dir.filePath("script.txt"));
        if (!script.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no script");
            return;
        }
        script.write(QStringLiteral("reading func=2 range=1 value=12.345\nrepeat %1 {\nburst 500 "
                                    "pause=30\n}\nburst %2 pause=30\npause 60000\n")
                         .arg((readings - 1) / 500)
                         .arg((readings - 1) % 500 + 1)
                         .toUtf8());
        script.close();
        QProcess simulator;
        const QString device = startSimulator(simulator,
            {"--script", script.fileName(), "--no-line-time", "--wait-open", "--settle", "100"});
        const QString output = dir.filePath("log.csv");
        QElapsedTimer wall;
        wall.start();
        // --duration only ends a run that lost readings and would wait for ever.
        const pid_t pid = spawnLogger({"--port", device, "--output", output, "--quiet", "--count",
            QString::number(readings), "--duration", QString::number(readings / 100 + 30)});
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        const double seconds = double(wall.elapsed()) / 1000.0;
        simulator.terminate();
        simulator.waitForFinished();
        const qint64 logged = linesIn(output) - 1; // the header
        state.counters["readings"] = double(readings);
        state.counters["readings_lost"] = double(readings - logged);
        state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
        state.counters["readings_per_s"] = double(logged) / seconds;
        state.counters["exit_status"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
}
BENCHMARK(BM_logPeakMemory)->Arg(10000)->Arg(200000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
