// SPDX-License-Identifier: GPL-3.0-or-later
#include "chartnavigation.h"

#include "core/log/gvarmod.h"

bool goFirstPage(GVarMod &vars)
{
    // With 100 records or fewer, the first page is already the live page.
    if (vars.recordCount <= GVarMod::pageSize)
        return false;
    vars.browsing = true;
    vars.pageFirst = 1;
    vars.pagePoints = GVarMod::pageSize;
    return true;
}

bool goPreviousPage(GVarMod &vars)
{
    // A pageFirst of 101 or more means a page lies before the one shown.
    if (vars.pageFirst <= GVarMod::pageSize || vars.recordCount <= 0)
        return false;
    vars.browsing = true;
    vars.pageFirst -= GVarMod::pageSize;
    vars.pagePoints = GVarMod::pageSize;
    return true;
}

bool goNextPage(GVarMod &vars)
{
    // Take recordCount 250 and pageFirst 101. The 149 records left allow a move to 201. Since 250
    // - 201 = 49 is under 100, that page holds 50 points and browsing ends.
    if (vars.recordCount <= 0 || vars.recordCount - vars.pageFirst < GVarMod::pageSize)
        return false;
    vars.pageFirst += GVarMod::pageSize;
    if (vars.recordCount - vars.pageFirst < GVarMod::pageSize) {
        vars.pagePoints = vars.recordCount - vars.pageFirst + 1;
        vars.browsing = false;
    } else {
        vars.pagePoints = GVarMod::pageSize;
        vars.browsing = true;
    }
    return true;
}

bool goLastPage(GVarMod &vars)
{
    if (vars.recordCount <= 0)
        return false;
    vars.browsing = false;
    // The page window is set by followLive, not here.
    vars.followLive();
    return true;
}
