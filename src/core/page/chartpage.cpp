// SPDX-License-Identifier: GPL-3.0-or-later
#include "chartpage.h"

#include "chartgeometry.h"
#include "chartnavigation.h"

#include "core/log/gvarmod.h"

ChartPage::ChartPage(GVarMod &vars, QObject *parent) : QObject(parent), m_vars(vars) { }

// Every paging button passes through this, so pageMoved is emitted only when the window actually
// changed.
bool ChartPage::moved(bool moved)
{
    if (moved)
        emit pageMoved();
    return moved;
}

bool ChartPage::goFirstPage()
{
    return moved(::goFirstPage(m_vars));
}

bool ChartPage::goPreviousPage()
{
    return moved(::goPreviousPage(m_vars));
}

bool ChartPage::goNextPage()
{
    return moved(::goNextPage(m_vars));
}

bool ChartPage::goLastPage()
{
    return moved(::goLastPage(m_vars));
}

void ChartPage::followLive()
{
    m_vars.followLive();
    // Unlike the buttons, this always emits, even if the window stayed the same.
    emit pageMoved();
}

void ChartPage::clearLog()
{
    m_vars.clearLog();
    emit logCleared();
}

void ChartPage::chooseYScale(const QString &text)
{
    // The text is stored before the signal, so listeners that read yScaleText see the new choice.
    m_yScaleText = text;
    emit yScaleChosen(text);
}

void ChartPage::stepYScale(Zoom zoom)
{
    const std::optional<QString> next
        = zoom == Zoom::Smaller ? nextSmallerScale(m_yScaleText) : nextLargerScale(m_yScaleText);
    // At either end of the list nothing is stored or emitted.
    if (next)
        chooseYScale(*next);
}
