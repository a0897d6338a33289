// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fakeclock.h"
#include "fakedialogs.h"
#include "fakeplatform.h"
#include "fakeserialcomm.h"
#include "recordingprinter.h"
#include "testframes.h"

#include "core/dialogs/modalgate.h"
#include "core/log/gvarmod.h"
#include "core/pipeline/readoutstate.h"
#include "core/time/localeforms.h"
#include "ui/shell/mainform.h"

#include <memory>

// The whole program against fake adapters, as Main puts it together.
struct MainRig {
    // The form is declared last, so it is destroyed first and never outlives the members its
    // services refer to.
    GVarMod vars;
    ReadoutState readout;
    ModalGate modal;
    FakeSerialComm comm;
    FakeFileDialog mainDialog;
    FakeFileDialog dataDialog;
    FakeMessageBox messages;
    FakeClock clock;
    LocaleForms forms{QLocale(QLocale::German, QLocale::Germany)};
    FakePortMap portMap;
    FakeProbe probe;
    FakeDeviceFinder devices;
    RecordingPrinter printer;
    std::unique_ptr<MainForm> form;
    // The rig's own line time in milliseconds, moved forward only by send().
    qint64 now = 0;

    // Hands the form references to the rig's members, so the test can look at and steer them
    // afterwards.
    Services services()
    {
        return {vars, readout, comm, mainDialog, dataDialog, messages, clock, forms, portMap, probe,
            devices, modal, printer};
    }

    // Each call replaces any earlier form. The form is shown before MDIForm_Load runs with the
    // given start port.
    MainForm &load(const QString &startPort = {})
    {
        form = std::make_unique<MainForm>(services());
        form->show();
        form->MDIForm_Load(startPort);
        return *form;
    }

    // One frame at line pace.
    void send(const QByteArray &bytes)
    {
        // Frames arrive 250 ms apart, and the idle mark 30 ms after each one closes it. The first
        // send delivers at 250 and is seen idle at 280, the second at 500 and 530.
        now += 250;
        comm.deliver(bytes, now);
        comm.lineIdle(now + 30); // the pause after it, seen
    }
};
