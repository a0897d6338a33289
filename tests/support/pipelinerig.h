// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fakeclock.h"
#include "fakeserialcomm.h"

#include "core/dialogs/modalgate.h"
#include "core/log/gvarmod.h"
#include "core/page/chartpage.h"
#include "core/pipeline/readingpipeline.h"
#include "core/pipeline/readoutstate.h"
#include "core/time/localeforms.h"

// The reading pipeline on the fake serial component, the port open and frame reception
// on. A test derives from it, adds the partners it wants and hands them to setViews.
struct PipelineRig {
    FakeSerialComm comm;
    GVarMod vars;
    ChartPage page{vars};
    ReadoutState readout;
    RunningExtremes extremes;
    FakeClock clock;
    LocaleForms forms{QLocale(QLocale::German, QLocale::Germany)};
    ModalGate modal;
    ReadingPipeline pipeline{comm, vars, page, readout, extremes, clock, forms, modal};
    qint64 now = 0;

    PipelineRig()
    {
        QObject::connect(&comm, &SerialComm::OnComm, [this] { pipeline.MSComm1_OnComm(); });
        comm.setPortOpen(true);
        comm.setRThreshold(8);
    }
    PipelineRig(const PipelineRig &) = delete;
    PipelineRig &operator=(const PipelineRig &) = delete;

    // One frame at line pace: a pause well above the quiet gap before it and after it.
    void send(const QByteArray &bytes)
    {
        now += 250;
        comm.deliver(bytes, now);
        comm.lineIdle(now + 30); // the pause after it, seen
    }
};
