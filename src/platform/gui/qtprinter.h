// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cupsqueue.h"

#include "core/print/printer.h"

#include <QFont>
#include <QPageLayout>
#include <QPainter>

#include <memory>

class QPrinter;
class QTemporaryFile;

// The system's default printer, used without a print dialog, at 1440 dots per inch so
// that one device unit is one twip. Each document is one print job: the queue is looked
// up at the first operation after the previous document ended, so a default printer set
// up meanwhile is found, and a queue that is stopped or refuses jobs fails that first
// operation. The pages are drawn into a PDF whose origin is the corner of the queue's
// printable area and submitted through libcups, whose every answer is checked; the job
// is then watched for up to a minute for a failure further down the queue.
//
// For tests and for a look at the pages, the same drawing can go to a PDF file instead.
class QtPrinter final : public Printer {
public:
    QtPrinter();
    static QtPrinter toPdfFile(const QString &fileName); // fileName must not be empty
    ~QtPrinter() override;

    QtPrinter(const QtPrinter &) = delete;
    QtPrinter &operator=(const QtPrinter &) = delete;

    bool setPaperSize(PaperSize size) override;
    bool setOrientation(Orientation orientation) override;
    bool setFontName(const QString &family) override;
    bool setFontSize(double points) override;
    bool setFontBold(bool bold) override;
    bool setCurrentPosition(int x, int y) override;
    bool printText(const QString &text) override;
    std::optional<int> pageWidth() override;
    bool newPage() override;
    bool endDocument() override;
    void setLateFailureReport(std::function<void()> report) override;
    void abort() override;
    bool setLineStyle(LineStyle style) override;
    bool line(QPoint from, QPoint to) override;
    bool setFillSolid() override;
    bool circle(QPoint centre, int radius) override;

private:
    explicit QtPrinter(const QString &pdfFileName); // empty: the default printer

    bool ensurePrinter();
    bool ensurePainting();
    void applyPen();
    void resetJob();

    void applyPageLayout(QPageLayout::Orientation orientation);

    QString m_pdfFileName; // empty: the system's default printer
    std::optional<CupsQueue> m_queue; // the queue of the document being drawn
    std::unique_ptr<QTemporaryFile> m_spool; // its pages, until submitted
    QMarginsF m_sheetMargins; // the printable area on the portrait sheet, in points
    std::function<void()> m_lateFailureReport;
    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;

    // The state of the document being printed.
    QString m_family;
    double m_points = 10;
    bool m_bold = false;
    bool m_fontChanged = true;
    int m_ascent = 0;
    QPoint m_position;
    LineStyle m_lineStyle = LineStyle::Solid;
    bool m_fillSolid = false;
};
