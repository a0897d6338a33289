// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/pipeline/pipelineviews.h"

#include <QObject>
#include <QString>

class GVarMod;

// The page and the Y scale that both charts show, and the one way to change them. The
// readout's chart, the graph window and the reading pipeline move the page and choose the
// scale through here; each chart listens and relabels and redraws itself, so neither
// window needs to know that the other exists.
class ChartPage final : public QObject, public LogPage {
    Q_OBJECT
public:
    enum class Zoom { Smaller, Larger };

    explicit ChartPage(GVarMod &vars, QObject *parent = nullptr);

    // The paging buttons. Each moves the page or leaves it alone and says which;
    // pageMoved follows a move.
    bool goFirstPage();
    bool goPreviousPage();
    bool goNextPage();
    bool goLastPage();

    // A new reading while the live page is shown: the page follows it.
    void followLive() override;

    // Empties the log. Only the readout's chart shows it at once; the graph window keeps
    // its picture until it is next drawn.
    void clearLog() override;

    // The Y-scale choice both boxes show, "400" at start.
    const QString &yScaleText() const { return m_yScaleText; }
    // The user chose a scale in either box.
    void chooseYScale(const QString &text);
    // The zoom buttons: the next choice in the list, or nothing at its end.
    void stepYScale(Zoom zoom);

signals:
    void pageMoved();
    void yScaleChosen(const QString &text);
    void logCleared();

private:
    bool moved(bool moved);

    GVarMod &m_vars;
    QString m_yScaleText = QStringLiteral("400");
};
