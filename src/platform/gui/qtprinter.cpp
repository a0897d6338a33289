// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtprinter.h"

#include "uifonts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTimer>

namespace {

constexpr int kTwipsPerInch = 1440;
// A dotted line shows one screen pixel's length of line, then two of gap.
constexpr qreal kDotTwips = 15;

// Margins of the portrait sheet as they fall on the sheet turned to landscape: the
// content is turned a quarter counter-clockwise, so the sheet's left edge is the top.
QMarginsF forOrientation(const QMarginsF &portrait, QPageLayout::Orientation orientation)
{
    if (orientation == QPageLayout::Portrait)
        return portrait;
    return {portrait.bottom(), portrait.left(), portrait.top(), portrait.right()};
}

// Asks the queue about a submitted job twice a second, for at most a minute, and reports
// a failure once.
void watchJob(CupsQueue queue, int job, std::function<void()> report)
{
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(500);
    const QDeadlineTimer deadline(60 * 1000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, queue, job, report, deadline] {
        const CupsQueue::JobFate fate = queue.jobFate(job);
        if (fate == CupsQueue::JobFate::Waiting && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (fate == CupsQueue::JobFate::Failed && report)
            report();
    });
    timer->start();
}

} // namespace

QtPrinter::QtPrinter() : QtPrinter(QString()) { }

QtPrinter::QtPrinter(const QString &pdfFileName) : m_pdfFileName(pdfFileName)
{
    resetJob();
}

QtPrinter QtPrinter::toPdfFile(const QString &fileName)
{
    return QtPrinter(fileName);
}

QtPrinter::~QtPrinter()
{
    // A document never ended was given up: it is not to be printed half.
    if (m_printer)
        abort();
}

void QtPrinter::resetJob()
{
    m_family = QStringLiteral("Arial");
    m_points = 10;
    m_bold = false;
    m_fontChanged = true;
    m_position = {};
    m_lineStyle = LineStyle::Solid;
    m_fillSolid = false;
}

bool QtPrinter::ensurePrinter()
{
    if (m_printer)
        return true;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    if (m_pdfFileName.isEmpty()) {
        // The queue must take a job now; drawing for one that will not is a lie.
        m_queue = CupsQueue::defaultQueue();
        if (!m_queue || !m_queue->refusal().isEmpty())
            return false;
        m_sheetMargins = m_queue->a4PrintableMargins();
        m_spool = std::make_unique<QTemporaryFile>(
            QDir::tempPath() + QStringLiteral("/kalvendo-XXXXXX.pdf"));
        if (!m_spool->open())
            return false;
        m_spool->close();
        printer->setOutputFileName(m_spool->fileName());
    } else {
        m_sheetMargins = {};
        printer->setOutputFileName(m_pdfFileName);
    }
    printer->setResolution(kTwipsPerInch);
    if (printer->resolution() != kTwipsPerInch)
        return false;
    printer->setDocName(QStringLiteral("Kalvendo"));
    printer->setCreator(QStringLiteral("Kalvendo"));
    m_printer = std::move(printer);
    applyPageLayout(QPageLayout::Portrait);
    resetJob();
    return true;
}

void QtPrinter::applyPageLayout(QPageLayout::Orientation orientation)
{
    // Positions are measured from the corner of the printable area: the margins are the
    // queue's own, never Qt's defaults.
    const QMarginsF margins = forOrientation(m_sheetMargins, orientation);
    m_printer->setFullPage(false);
    m_printer->setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), orientation, margins, QPageLayout::Point, QMarginsF()));
}

bool QtPrinter::ensurePainting()
{
    if (m_painter.isActive())
        return true;
    if (!ensurePrinter() || !m_painter.begin(m_printer.get()))
        return false;
    m_fontChanged = true;
    applyPen();
    m_painter.setBrush(m_fillSolid ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
    return true;
}

void QtPrinter::applyPen()
{
    // Width 0: the printer's thinnest line.
    QPen pen(Qt::black, 0);
    if (m_lineStyle == LineStyle::Dotted)
        pen.setDashPattern({kDotTwips, 2 * kDotTwips});
    m_painter.setPen(pen);
}

bool QtPrinter::setPaperSize(PaperSize)
{
    // Every document is laid out on A4 from the start.
    return ensurePrinter();
}

bool QtPrinter::setOrientation(Orientation orientation)
{
    if (!ensurePrinter())
        return false;
    const QPageLayout::Orientation wanted
        = orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
    // Setting what is already set is no change: a printer that cannot change its layout
    // in the middle of a job still takes the same layout for every page.
    if (m_printer->pageLayout().orientation() == wanted)
        return true;
    if (m_painter.isActive())
        return m_printer->setPageOrientation(wanted);
    applyPageLayout(wanted);
    return m_printer->pageLayout().orientation() == wanted;
}

bool QtPrinter::setFontName(const QString &family)
{
    if (!ensurePrinter())
        return false;
    m_family = family;
    m_fontChanged = true;
    return true;
}

bool QtPrinter::setFontSize(double points)
{
    if (!ensurePrinter() || points <= 0)
        return false;
    m_points = points;
    m_fontChanged = true;
    return true;
}

bool QtPrinter::setFontBold(bool bold)
{
    if (!ensurePrinter())
        return false;
    m_bold = bold;
    m_fontChanged = true;
    return true;
}

bool QtPrinter::setCurrentPosition(int x, int y)
{
    if (!ensurePrinter())
        return false;
    m_position = {x, y};
    return true;
}

bool QtPrinter::printText(const QString &text)
{
    if (!ensurePainting())
        return false;
    if (m_fontChanged) {
        m_painter.setFont(uiFont(m_family, m_points, m_bold));
        m_ascent = m_painter.fontMetrics().ascent();
        m_fontChanged = false;
    }
    // The position is the text's top-left corner; the painter draws from the baseline.
    m_painter.drawText(QPoint(m_position.x(), m_position.y() + m_ascent), text);
    return m_painter.isActive();
}

std::optional<int> QtPrinter::pageWidth()
{
    if (!ensurePrinter())
        return std::nullopt;
    return qRound(m_printer->paperRect(QPrinter::DevicePixel).width());
}

bool QtPrinter::newPage()
{
    return ensurePainting() && m_printer->newPage();
}

bool QtPrinter::endDocument()
{
    bool ok = ensurePainting() && m_painter.end();
    m_printer.reset();
    if (ok && m_queue) {
        const std::optional<int> job
            = m_queue->submitPdf(m_spool->fileName(), QStringLiteral("Kalvendo"));
        ok = job.has_value();
        if (ok)
            watchJob(*m_queue, *job, m_lateFailureReport);
    }
    m_spool.reset();
    m_queue.reset();
    return ok;
}

void QtPrinter::setLateFailureReport(std::function<void()> report)
{
    m_lateFailureReport = std::move(report);
}

void QtPrinter::abort()
{
    if (!m_printer)
        return;
    // Qt's PDF-based engines (the file output, and CUPS on Linux) cannot abort: they
    // write the pages drawn so far when the painter is released. The file output, which
    // this job began, is therefore removed afterwards; a job that never drew has not
    // touched the file.
    const bool aborted = m_printer->abort();
    const bool began = m_painter.isActive();
    if (began)
        m_painter.end();
    if (began && !aborted && !m_pdfFileName.isEmpty())
        QFile::remove(m_pdfFileName);
    m_printer.reset();
    m_spool.reset(); // nothing was submitted
    m_queue.reset();
}

bool QtPrinter::setLineStyle(LineStyle style)
{
    if (!ensurePrinter())
        return false;
    m_lineStyle = style;
    if (m_painter.isActive())
        applyPen();
    return true;
}

bool QtPrinter::line(QPoint from, QPoint to)
{
    if (!ensurePainting())
        return false;
    m_painter.drawLine(from, to);
    return m_painter.isActive();
}

bool QtPrinter::setFillSolid()
{
    if (!ensurePrinter())
        return false;
    m_fillSolid = true;
    if (m_painter.isActive())
        m_painter.setBrush(Qt::black);
    return true;
}

bool QtPrinter::circle(QPoint centre, int radius)
{
    if (!ensurePainting())
        return false;
    m_painter.drawEllipse(centre, radius, radius);
    return m_painter.isActive();
}
