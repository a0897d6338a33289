// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fakeclock.h"
#include "fakedialogs.h"
#include "fakeplatform.h"
#include "recordingprinter.h"

#include "core/dialogs/modalgate.h"
#include "core/log/gvarmod.h"
#include "core/pipeline/readoutstate.h"
#include "core/time/localeforms.h"
#include "platform/serial/qtserialcomm.h"
#include "platform/serial/serialportprobe.h"
#include "platform/serial/sysfsdevicefinder.h"
#include "ui/shell/connectform.h"
#include "ui/shell/mainform.h"
#include "ui/shell/portbox.h"

#include <QComboBox>
#include <QProcess>

// The real port probe, noting every device it probes.
struct SpyProbe final : PortProbe {
    SerialPortProbe real;
    QStringList probed;
    bool probe(const QString &devicePath, Failure *failure) override
    {
        probed << devicePath;
        return real.probe(devicePath, failure);
    }
};

// One Kalvendo on a real line: its own state, the real serial component and port probe,
// fake dialogs, clock and printer. Load it with ProgramRig::form.MDIForm_Load().
struct ProgramRig {
    GVarMod vars;
    ReadoutState readout;
    ModalGate modal;
    QtSerialComm comm;
    FakeFileDialog mainDialog, dataDialog;
    FakeMessageBox messages;
    FakeClock clock;
    const LocaleForms forms{QLocale(QLocale::German, QLocale::Germany)};
    FakePortMap portMap;
    SpyProbe probe;
    const SysfsDeviceFinder devices;
    RecordingPrinter printer;
    MainForm form{{vars, readout, comm, mainDialog, dataDialog, messages, clock, forms, portMap,
        probe, devices, modal, printer}};

    ProgramRig() { form.show(); }

    // Types the device into the port box and clicks the connect button.
    void connectTo(const QString &device) { form.connectForm()->connectTo(device); }
};

#ifdef KALVENDO_METERSIM
// Starts the meter simulator and returns the device it serves, or empty text.
inline QString startSimulator(QProcess &simulator, const QStringList &arguments)
{
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator.start(QStringLiteral(KALVENDO_METERSIM), arguments);
    if (!simulator.waitForReadyRead(5000))
        return {};
    return QString::fromLocal8Bit(simulator.readLine()).trimmed();
}
#endif
