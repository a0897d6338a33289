// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pipelineviews.h"

#include <functional>

class Clock;
class FileDialog;
class GVarMod;
class LocaleForms;
class MessageBox;
class SerialComm;

struct LimitFlowPartners {
    GVarMod &vars;
    const Clock &clock;
    const LocaleForms &forms;
    MessageBox &messages;
    FileDialog &dialog; // MainForm's CommonDialog1
    ReadingTableView &table;
    LogPage &page; // empties the log and the readout's chart
    SerialComm &comm;
    // Waits for a quiet line, then turns frame reception on again.
    std::function<void()> startResync;
};

// What happens once the log holds 50000 readings: the user is asked to save it, and
// logging starts again at 1. A log that was not saved, because the dialog was cancelled
// or the file could not be written, stays full and later frames are dropped until the
// table's "new" empties it.
class LogLimitFlow final : public LimitFlow {
public:
    explicit LogLimitFlow(LimitFlowPartners partners);

    void runLimitFlow() override;
    // Logging has stopped without a word on the strip: the user is told why, and how to
    // go on.
    void frameDroppedForFullLog() override;

private:
    void resetLog();

    LimitFlowPartners m_p;
};
