// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pipelineviews.h"

#include <QDateTime>
#include <QString>

#include <utility>

class Clock;
class GVarMod;
class LocaleForms;
class ModalGate;
class SerialComm;
struct ReadoutState;
struct RunningExtremes;

// The handler of the serial component's OnComm: takes one frame when exactly 8 bytes
// wait and the log has room, decodes it, updates the readout, the table and the log,
// and moves the charts along with the newest reading.
class ReadingPipeline {
public:
    ReadingPipeline(SerialComm &comm, GVarMod &vars, LogPage &page, ReadoutState &readout,
        RunningExtremes &extremes, const Clock &clock, const LocaleForms &forms,
        const ModalGate &modal);

    void setViews(const PipelineViews &views) { m_views = views; }

    void MSComm1_OnComm();

private:
    void discardWaiting();
    std::pair<QDate, QTime> receivedAt() const;
    const QString &stampFor(QDate date, QTime time);

    // The stamp and the bar graph's scale change far less often than readings arrive
    // (once a second, once per range change); they are made once and shared.
    QDate m_stampDate;
    QTime m_stampTime;
    QString m_stamp;
    double m_barLabelScale = -1;

    SerialComm &m_comm;
    GVarMod &m_vars;
    LogPage &m_page;
    ReadoutState &m_readout;
    RunningExtremes &m_extremes;
    const Clock &m_clock;
    const LocaleForms &m_forms;
    const ModalGate &m_modal;
    PipelineViews m_views;
    bool m_toldLogFull = false; // the user knows that this filling of the log dropped frames
};
