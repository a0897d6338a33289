// SPDX-License-Identifier: GPL-3.0-or-later
#include "readingpipeline.h"

#include "readoutstate.h"

#include "core/dialogs/modalgate.h"
#include "core/link/framelog.h"
#include "core/link/meterframe.h"
#include "core/link/serialcomm.h"
#include "core/log/gvarmod.h"
#include "core/log/numbertext.h"
#include "core/log/recordtexts.h"
#include "core/time/clock.h"
#include "core/time/localeforms.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qsizetype kFrameSize = 8;

// The bar graph's lit segments for a value: 0 lights segment 0, full scale all 41.
// Beyond full scale the bar keeps what it showed.
void updateBar(ReadoutState &state, double value, double fullScale)
{
    double k = std::fabs(roundHalfEven(value * 40 / fullScale));
    if (k <= 40)
        state.barLit = int(k) + 1;
}

// The running MIN/MAX: the first reading after RESET sets both, later ones only beat them.
void updateExtremes(ReadoutState &s, RunningExtremes &ex, const MeterReading &r)
{
    if (ex.empty) {
        ex.varmin = ex.varmax = r.value;
        s.maxText = s.minText = r.valueText;
        ++s.maxWrites;
        ++s.minWrites;
        ex.empty = false;
        return;
    }
    if (r.value < ex.varmin) {
        ex.varmin = r.value;
        s.minText = r.valueText;
        ++s.minWrites;
    }
    if (r.value > ex.varmax) {
        ex.varmax = r.value;
        s.maxText = r.valueText;
        ++s.maxWrites;
    }
}

} // namespace

ReadingPipeline::ReadingPipeline(SerialComm &comm, GVarMod &vars, LogPage &page,
    ReadoutState &readout, RunningExtremes &extremes, const Clock &clock, const LocaleForms &forms,
    const ModalGate &modal)
    : m_comm(comm), m_vars(vars), m_page(page), m_readout(readout), m_extremes(extremes),
      m_clock(clock), m_forms(forms), m_modal(modal)
{
}

// The reception time: the clock read once, less how long the frame waited before it was
// taken. The subtraction stays on the wall clock, which costs no trip through the time zone;
// only a wait across an hour, where summer time may begin or end, takes the calendar.
std::pair<QDate, QTime> ReadingPipeline::receivedAt() const
{
    const QDateTime now = m_clock.now();
    const qint64 age = m_comm.frameAgeMs();
    const int ms = now.time().msecsSinceStartOfDay();
    constexpr int kHourMs = 3600 * 1000;
    if (age <= 0)
        return {now.date(), now.time()};
    if (age <= ms % kHourMs)
        return {now.date(), QTime::fromMSecsSinceStartOfDay(ms - int(age))};
    const QDateTime then = now.addMSecs(-age);
    return {then.date(), then.time()};
}

const QString &ReadingPipeline::stampFor(QDate date, QTime time)
{
    const QTime second(time.hour(), time.minute(), time.second());
    if (m_stamp.isNull() || date != m_stampDate || second != m_stampTime) {
        m_stampDate = date;
        m_stampTime = second;
        m_stamp = m_forms.stamp(date, time);
    }
    return m_stamp;
}

void ReadingPipeline::discardWaiting()
{
    m_comm.setInBufferCount(0);
}

void ReadingPipeline::MSComm1_OnComm()
{
    if (m_comm.CommEvent() != SerialComm::comEvReceive)
        return;
    // A handler waiting on a dialog is in the middle of its work: nothing is logged
    // until it has finished.
    if (m_modal.isOpen() || m_comm.InBufferCount() != kFrameSize) {
        discardWaiting();
        return;
    }
    if (m_vars.isFull()) {
        discardWaiting();
        if (!m_toldLogFull && m_views.limit) {
            m_toldLogFull = true;
            m_views.limit->frameDroppedForFullLog();
        }
        return;
    }
    m_toldLogFull = false; // the log was emptied: a new filling

    const QByteArray bytes = m_comm.Input();
    m_comm.setInBufferCount(0);
    if (bytes.size() < kFrameSize)
        return; // cannot happen with a sound component; never read past the data
    MeterFrame frame;
    std::copy_n(
        reinterpret_cast<const std::uint8_t *>(bytes.constData()), kFrameSize, frame.begin());
    // No display shows a digit above 9: such a frame is corrupted, and its value text
    // would contradict its value. It is dropped like any malformed frame.
    if (!holdsDisplayDigits(frame.data())) {
        qCDebug(lcFrames).noquote()
            << "not a reading, a digit above 9:" << bytes.left(kFrameSize).toHex(' ');
        return;
    }
    qCDebug(lcFrames).noquote() << "frame" << bytes.left(kFrameSize).toHex(' ');

    const int n = m_vars.appendRecord();
    const MeterReading r = decodeFrame(frame);
    ReadoutState &s = m_readout;
    s.showMax = r.minMaxMode == 1;
    s.showMin = r.minMaxMode == 2;
    s.showMaxMin = r.minMaxMode == 3;
    s.showHold = r.hold;
    s.icon = r.icon;
    // An unknown function or range keeps the texts of the reading before.
    if (r.knownFunction) {
        s.funcName = r.funcName;
        s.acdcText = r.acdcText;
        s.acdcShown = !r.acdcText.isEmpty();
    }
    if (r.knownRange) {
        s.rangeText = r.rangeText;
        s.unit = r.unit;
    }
    s.showAuto = r.autoRange;
    s.showRel = r.relative;
    s.valueText = r.valueText;

    // A reading of an unknown function or range is no measurement anyone can name: it must
    // not hide the real extremes.
    if (r.knownRange)
        updateExtremes(s, m_extremes, r);

    if (r.fullScale != m_barLabelScale) {
        s.barLabels = {plainDecimal(r.fullScale / 4), plainDecimal(r.fullScale / 2),
            plainDecimal(r.fullScale / 4 * 3), plainDecimal(r.fullScale)};
        m_barLabelScale = r.fullScale;
    }
    s.negativeShown = r.value < 0;
    updateBar(s, r.value, r.fullScale);

    ReadingRecord &record = m_vars.log[n];
    record.nr = n;
    record.value = r.value;
    const RecordTexts texts = recordTexts(r);
    record.funcName = texts.funcName;
    const auto [date, time] = receivedAt();
    record.stamp = stampFor(date, time);
    record.unit = texts.unit;
    record.valueText = r.valueText;

    if (m_views.sink)
        m_views.sink->readingTaken(r, QDateTime(date, time));
    if (m_views.table)
        m_views.table->recordStored(n);
    if (m_views.readout)
        m_views.readout->drawReadout(s);

    if (!m_vars.browsing)
        m_page.followLive();

    if (m_vars.isFull() && m_views.limit)
        m_views.limit->runLimitFlow();
}
