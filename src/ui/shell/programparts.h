// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services.h"

#include "core/dialogs/modalgate.h"
#include "core/log/gvarmod.h"
#include "core/pipeline/readoutstate.h"
#include "core/time/localeforms.h"
#include "platform/gui/qtfiledialog.h"
#include "platform/gui/qtmessagebox.h"
#include "platform/gui/qtprinter.h"
#include "platform/serial/qtserialcomm.h"
#include "platform/serial/serialportprobe.h"
#include "platform/serial/sysfsdevicefinder.h"
#include "platform/serial/sysfsserialportmap.h"
#include "platform/serial/systemclock.h"

// The program-wide state with its initial values and the real adapters, as Main puts
// them together for the main window.
struct ProgramParts {
    GVarMod vars; // recordCount 0, pagePoints 0, pageFirst 1, yScale 400, browsing false
    ReadoutState readout;
    ModalGate modal;
    QtSerialComm comm;
    QtFileDialog mainDialog{modal};
    QtFileDialog dataDialog{modal};
    QtMessageBox messages{modal};
    SystemClock clock;
    const LocaleForms forms;
    const SysfsSerialPortMap portMap;
    const SysfsDeviceFinder devices;
    SerialPortProbe probe;
    QtPrinter printer;

    explicit ProgramParts(
        const QLocale &locale = QLocale::system(), QString sysRoot = QStringLiteral("/sys"))
        : forms(locale), portMap(sysRoot), devices(sysRoot)
    {
    }

    Services services()
    {
        return {vars, readout, comm, mainDialog, dataDialog, messages, clock, forms, portMap, probe,
            devices, modal, printer};
    }

    // The dialogs open over the main window.
    void setDialogParent(QWidget *window)
    {
        mainDialog.setParent(window);
        dataDialog.setParent(window);
        messages.setParent(window);
    }
};
