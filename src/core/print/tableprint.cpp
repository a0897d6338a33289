// SPDX-License-Identifier: GPL-3.0-or-later
#include "tableprint.h"

#include "printer.h"

#include "core/dialogs/messagebox.h"
#include "core/log/gvarmod.h"
#include "core/time/clock.h"
#include "core/time/localeforms.h"

#include <array>

namespace {

// Left edges, in twips, of the five columns; head() and row() both index it in the order Nr.,
// Funk, Daten, Gerät, Zeit.
constexpr std::array<int, 5> kColumnX{1100, 2100, 5100, 6600, 7600};
constexpr int kHeadingY = 1200;
// Rows start one step below the headings: the first at 1200 + 400 = 1600, the 36th at 1200 + 36 ×
// 400 = 15600.
constexpr int kRowStep = 400;
constexpr int kLastRowY = 15600; // the 36th row of a page
// One row step below the last row.
constexpr int kFooterY = 16000;

// Every step of the printout goes through here, so that the first refusal of the printer
// ends it.
class TablePage {
public:
    TablePage(Printer &printer, const LocaleForms &forms, const Clock &clock)
        : m_printer(printer), m_forms(forms), m_clock(clock)
    {
    }

    // Runs at the top of every page, so paper size and orientation are set again after each
    // newPage(). The headings keep the title's bold, which only row() turns off.
    bool head()
    {
        static const std::array<QString, 5> headings{QStringLiteral("Nr."), QStringLiteral("Funk"),
            QStringLiteral("Daten"), QStringLiteral("Gerät"), QStringLiteral("Zeit")};
        if (!(m_printer.setPaperSize(Printer::PaperSize::A4)
                && m_printer.setOrientation(Printer::Orientation::Portrait)
                && m_printer.setFontName(QStringLiteral("Arial")) && m_printer.setFontSize(24)
                && m_printer.setFontBold(true)
                && textAt(2200, 400, QStringLiteral("Kalvendo Report"))
                && m_printer.setFontSize(15)))
            return false;
        for (std::size_t c = 0; c < headings.size(); ++c) {
            if (!textAt(kColumnX[c], kHeadingY, headings[c]))
                return false;
        }
        return true;
    }

    // Sets the font on each row because head() leaves 15 pt bold in place; the number gets a blank
    // on each side.
    bool row(int y, const ReadingRecord &record)
    {
        return m_printer.setFontName(QStringLiteral("Arial")) && m_printer.setFontSize(12)
            && m_printer.setFontBold(false)
            && textAt(kColumnX[0], y, u' ' + QString::number(record.nr) + u' ')
            && textAt(kColumnX[1], y, record.funcName) && textAt(kColumnX[2], y, record.valueText)
            && textAt(kColumnX[3], y, record.unit) && textAt(kColumnX[4], y, record.stamp);
    }

    // In whatever font the page's last text left.
    bool footer(int page)
    {
        const std::optional<int> width = m_printer.pageWidth();
        if (!width)
            return false;
        const QString text = QStringLiteral("Seite ") + QString::number(page)
            + QStringLiteral("   (") + m_forms.shortDate(m_clock.now().date()) + u')';
        // The text starts 2000 twips left of the sheet's middle: with a reported width of 11906 it
        // starts at 3953.
        return textAt(*width / 2 - 2000, kFooterY, text);
    }

private:
    bool textAt(int x, int y, const QString &text)
    {
        return m_printer.setCurrentPosition(x, y) && m_printer.printText(text);
    }

    Printer &m_printer;
    const LocaleForms &m_forms;
    const Clock &m_clock;
};

bool printPages(Printer &printer, const GVarMod &vars, const LocaleForms &forms, const Clock &clock)
{
    TablePage page(printer, forms, clock);
    int n = 1;
    if (!page.head())
        return false;
    int y = kHeadingY;
    // The log is read from index 1 up to recordCount; index 0 is not printed.
    const int count = vars.recordCount;
    for (int i = 1; i <= count; ++i) {
        y += kRowStep;
        if (!page.row(y, vars.log[i]))
            return false;
        // With 37 readings, the 36th lands on 15600 and closes page 1, and the 37th is printed at
        // 1600 on page 2.
        if (y >= kLastRowY) {
            // A full page: its footer, then the next page's head. When the log ends here
            // that page keeps only its head and footer.
            if (!page.footer(n) || !printer.newPage() || !page.head())
                return false;
            y = kHeadingY;
            ++n;
        }
    }
    // The last page's footer comes before endDocument(); a refusal of either counts as a failure
    // of the whole printout.
    return page.footer(n) && printer.endDocument();
}

} // namespace

bool printTable(Printer &printer, const GVarMod &vars, const LocaleForms &forms, const Clock &clock,
    MessageBox &messages)
{
    // The lambda holds messages by reference and the printer may call it later from the event
    // loop, so the message box must outlive the document.
    const auto tell = [&messages] { messages.tell(QStringLiteral("druck Fehler Bericht!")); };
    printer.setLateFailureReport(tell);
    if (printPages(printer, vars, forms, clock))
        return true;
    // A failure before sending shows the message at once, then abort() gives up what was drawn.
    tell();
    printer.abort();
    return false;
}
