// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphchart.h"

ChartLayout graphChartLayout()
{
    std::vector<int> levels;
    // The 17 levels run from row 31 to 463, 27 pixels apart; level 8 is at 247.
    for (int k = 0; k <= 16; ++k)
        levels.push_back(31 + 27 * k);
    // The zero line and grid run to x 707, and the ticks span rows 490 to 494.
    return {graphGeometry, {703, 492}, 707, std::move(levels), 490, 494};
}

GraphChart::GraphChart(GVarMod &vars, QWidget *parent)
    : TrendChart(vars, graphChartLayout(), parent)
{
}
