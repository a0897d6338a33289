// SPDX-License-Identifier: GPL-3.0-or-later
#include "limitflow.h"

#include "core/dialogs/messagebox.h"
#include "core/files/saveflow.h"
#include "core/link/serialcomm.h"
#include "core/log/gvarmod.h"

LogLimitFlow::LogLimitFlow(LimitFlowPartners partners) : m_p(std::move(partners)) { }

void LogLimitFlow::runLimitFlow()
{
    // The question is always asked first, because && short-circuits. A "no", or an empty log,
    // skips saving and goes straight to the reset below.
    if (m_p.messages.askYesNo(QStringLiteral("Bitte abspeichern!")) && m_p.vars.recordCount > 0) {
        const LogFileServices files{m_p.vars, m_p.clock, m_p.forms, m_p.messages};
        // A failed save has told the user already; the readings are kept for another try
        // from the table's toolbar.
        if (saveTextReport(files, m_p.dialog, QStringLiteral("Kalvendo Report"))
            != SaveResult::Saved)
            return;
    }
    // This is reached after a successful save or a declined one, and only then is the full log
    // discarded.
    resetLog();
}

void LogLimitFlow::frameDroppedForFullLog()
{
    m_p.messages.tell(QStringLiteral(
        "Das Protokoll ist voll: Es hält 50000 Messwerte, und Kalvendo nimmt keine weiteren "
        "auf. Bitte speichern Sie die Messwerte mit der Werkzeugleiste der Tabelle und "
        "beginnen Sie dann mit „Neu“ ein neues Protokoll."));
}

void LogLimitFlow::resetLog()
{
    // The log and the table are emptied, and the threshold is zeroed, before resync turns
    // reception back on. A missing startResync is skipped.
    m_p.page.clearLog();
    m_p.table.resetTable(QStringLiteral("FUN"));
    m_p.table.setCountCaption(QStringLiteral("0"));
    m_p.comm.setRThreshold(0);
    if (m_p.startResync)
        m_p.startResync();
}
