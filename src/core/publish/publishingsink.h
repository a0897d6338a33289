// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "meterpublisher.h"

#include "core/pipeline/pipelineviews.h"

// The windowed program's readings on their way to the broker, beside the window: each one
// the pipeline takes is published as the headless logger publishes it, numbered from 1 for
// the run (the table's numbers start again after its log is emptied; these do not), and the
// status follows the connection strip.
class PublishingSink final : public ReadingSink, public LinkStateView {
public:
    explicit PublishingSink(MeterPublisher &publisher);

    void readingTaken(const MeterReading &reading, const QDateTime &arrival) override;
    void showOnline() override;
    void showOffline() override;

private:
    MeterPublisher &m_publisher;
    QDateTime m_runStart;
    qint64 m_readings = 0;
    bool m_spoolFailing = false;
};
