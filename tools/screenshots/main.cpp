// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the README's screenshots: the program's own forms, driven by the meter simulator
// over a pseudo-terminal, grabbed to PNG files.
#include "ui/graph/graphform.h"
#include "ui/readout/showform.h"
#include "ui/shell/connectform.h"
#include "ui/shell/mainform.h"
#include "ui/shell/programparts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

// Runs the event loop for about ms milliseconds, so serial reads, timers and repaints keep going
// while the tool waits; the 2 ms sleep keeps the loop from spinning at full speed.
void waitFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

bool save(QWidget *widget, const QString &path)
{
    // The picture is the widget as last painted, so callers wait first to let readings arrive and
    // draw.
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption simOption("simulator", "path of kalvendo-metersim", "path");
    const QCommandLineOption outOption(
        "out", "folder for the PNG files", "dir", "docs/screenshots");
    const QCommandLineOption secondsOption(
        "seconds", "seconds of readings before the pictures", "s", "8");
    const QCommandLineOption offlineOption("offline", "also take the offline state");
    parser.addOptions({simOption, outOption, secondsOption, offlineOption});
    parser.process(app);
    // The folder is created before the QDir is built, so that each filePath() below points into a
    // folder that exists.
    QDir().mkpath(parser.value(outOption));
    const QDir out(parser.value(outOption));

    // German dates and times, and no bridge: the simulator is the meter.
    ProgramParts parts(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("/nonexistent"));
    QtSerialComm &comm = parts.comm;
    MainForm mainForm(parts.services());
    parts.setDialogParent(&mainForm);
    mainForm.show();

    bool ok = true;
    // The offline picture is taken before the simulator starts, with the main form loaded and
    // given no device.
    if (parser.isSet(offlineOption)) {
        mainForm.MDIForm_Load();
        waitFor(300);
        ok &= save(&mainForm, out.filePath("kalvendo-offline.png"));
    }

    QProcess simulator;
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(
        parser.value(simOption), {"--interval", "60", "--wait-open", "--settle", "100"});
    // The simulator's first line of output is taken as its device path; without output within 5 s
    // the tool exits with 1 before any online picture.
    if (!simulator.waitForReadyRead(5000)) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    const QString device = QString::fromLocal8Bit(simulator.readLine()).trimmed();
    // A form already loaded offline is connected through its connect form; otherwise the first
    // load gets the device directly.
    if (parser.isSet(offlineOption)) {
        comm.setDevicePath(device);
        mainForm.connectForm()->connectTo(device);
    } else {
        mainForm.MDIForm_Load(device);
    }
    // A scale that fits the demo's volts.
    mainForm.chartPage().chooseYScale(QStringLiteral("20"));
    // A --seconds value that is not a number reads as 0, so the picture comes almost at once.
    waitFor(parser.value(secondsOption).toInt() * 1000);
    ok &= save(&mainForm, out.filePath("kalvendo-online.png"));

    // The graph window over the same page.
    mainForm.showForm()->Image1_Click();
    // No graph form after the click counts as a failed picture.
    if (GraphForm *graph = mainForm.graphForm()) {
        waitFor(1000);
        ok &= save(graph, out.filePath("kalvendo-graph.png"));
    } else {
        ok = false;
    }

    // The exit code is 1 when any picture failed.
    simulator.terminate();
    simulator.waitForFinished(3000);
    comm.setPortOpen(false);
    return ok ? 0 : 1;
}
