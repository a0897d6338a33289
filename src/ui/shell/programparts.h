// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services.h"

#include "core/dialogs/modalgate.h"
#include "core/log/gvarmod.h"
#include "core/pipeline/readoutstate.h"
#include "core/publish/meterpublisher.h"
#include "core/publish/publishingsink.h"
#include "core/time/localeforms.h"
#include "platform/gui/qtfiledialog.h"
#include "platform/gui/qtmessagebox.h"
#include "platform/gui/qtprinter.h"
#include "platform/mqtt/mosquittoclient.h"
#include "platform/serial/qtserialcomm.h"
#include "platform/serial/serialportprobe.h"
#include "platform/serial/sysfsdevicefinder.h"
#include "platform/serial/sysfsserialportmap.h"
#include "platform/serial/systemclock.h"

#include <QTimer>

#include <memory>

// The readings published beside the window (--mqtt): one meter, named "meter", its spool
// synced once a second as the headless logger's is.
struct Publishing {
    MosquittoClient client;
    MeterPublisher publisher;
    PublishingSink sink{publisher};
    QTimer syncTimer;

    explicit Publishing(const MqttSettings &settings)
        : publisher(settings, QStringLiteral("meter"), client)
    {
        syncTimer.setInterval(1000);
        QObject::connect(&syncTimer, &QTimer::timeout, &publisher, [this] {
            QString error;
            publisher.sync(&error);
        });
    }
    ~Publishing() { publisher.stop(); }
};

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
    std::unique_ptr<Publishing> publishing;

    explicit ProgramParts(
        const QLocale &locale = QLocale::system(), QString sysRoot = QStringLiteral("/sys"))
        : forms(locale), portMap(sysRoot), devices(sysRoot)
    {
    }

    Services services()
    {
        Services s{vars, readout, comm, mainDialog, dataDialog, messages, clock, forms, portMap,
            probe, devices, modal, printer};
        if (publishing) {
            s.sink = &publishing->sink;
            s.linkListener = &publishing->sink;
        }
        return s;
    }

    // Publishes each reading beside the window. On failure returns false with the reason.
    bool startPublishing(const MqttSettings &settings, const QString &password, QString *error)
    {
        publishing = std::make_unique<Publishing>(settings);
        if (!publishing->publisher.open(error)) {
            publishing.reset();
            return false;
        }
        publishing->publisher.start(password);
        publishing->syncTimer.start();
        return true;
    }

    // The dialogs open over the main window.
    void setDialogParent(QWidget *window)
    {
        mainDialog.setParent(window);
        dataDialog.setParent(window);
        messages.setParent(window);
    }
};
