// SPDX-License-Identifier: GPL-3.0-or-later
// The charts' drawing cost: one clear and redraw of a full page on each chart, and the
// reading pipeline's cost per reading while both charts follow the live page. A frame
// takes about 33 ms on the line; a reading must cost a small part of that.
#include "formcontrols.h"
#include "mainrig.h"
#include "testframes.h"

#include "core/log/gvarmod.h"
#include "ui/chart/trendchart.h"
#include "ui/graph/graphchart.h"
#include "ui/graph/graphform.h"
#include "ui/readout/showform.h"
#include "ui/shell/connectform.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// The whole program against fakes, online, with the graph window open.
struct Windows : MainRig {
    ShowForm *show = nullptr;
    GraphForm *graph = nullptr;
    int reading = 0;

    Windows()
    {
        portMap.bridge = QStringLiteral("COM1");
        load();
        form->connectForm()->Timer1_Timer();
        show = form->showForm();
        form->openGraphForm();
        graph = form->graphForm();
        QCoreApplication::processEvents();
    }
    ~Windows() { form->closeGraphForm(); }

    // The next reading of a wave that crosses the whole scale.
    void read()
    {
        ++reading;
        const int count = int(std::lround(380 + 380 * std::sin(reading / 9.0)));
        send(microfarads(count));
    }
};

void fullPage(Windows &w)
{
    while (w.vars.recordCount < 300)
        w.read();
    w.vars.pageFirst = 101;
    w.vars.pagePoints = 100;
    w.vars.browsing = true;
}

void BM_ShowFormRedraw(benchmark::State &state, Windows *windows)
{
    Windows &w = *windows;
    fullPage(w);
    TrendChart *chart = control<TrendChart>(w.show, "Picture1");
    QImage image(chart->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        w.show->Picture1_Paint();
        chart->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_GraphRedraw(benchmark::State &state, Windows *windows)
{
    Windows &w = *windows;
    fullPage(w);
    GraphForm *graph = w.graph;
    QImage image(control<GraphChart>(graph, "Picture1")->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        graph->Picture1_Paint();
        control<GraphChart>(graph, "Picture1")->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// One frame through the pipeline on the live page, with the readout, both charts'
// relabel and redraw, and the repaints they ask for carried out before the next frame.
void BM_PipelinePerReading(benchmark::State &state, Windows *windows)
{
    Windows &w = *windows;
    w.vars.browsing = false;
    w.vars.followLive();
    for (auto _ : state) {
        if (w.vars.recordCount >= ReadingLog::capacity - 1) {
            state.PauseTiming();
            w.vars.clearLog();
            state.ResumeTiming();
        }
        w.read();
        QCoreApplication::processEvents();
    }
    state.counters["pagePoints"] = w.vars.pagePoints;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Windows windows;
    benchmark::RegisterBenchmark("BM_ShowFormRedraw", BM_ShowFormRedraw, &windows)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_GraphRedraw", BM_GraphRedraw, &windows)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_PipelinePerReading", BM_PipelinePerReading, &windows)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
