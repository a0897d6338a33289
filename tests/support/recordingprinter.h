// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/print/printer.h"

#include <QList>
#include <QString>

// A printer that notes what is drawn on which page, and can be told to refuse one
// operation.
class RecordingPrinter final : public Printer {
public:
    // One printText call, stamped with the page count, position and font settings that were
    // current when it ran.
    struct Text {
        int page;
        int x, y;
        QString family;
        double points;
        bool bold;
        QString text;
    };
    struct Line {
        int page;
        LineStyle style;
        QPoint from, to;
    };
    struct Circle {
        int page;
        bool filled;
        QPoint centre;
        int radius;
    };
    // One paper-size or orientation change, holding both settings as they stand after the change,
    // so a test sees the whole layout at each step.
    struct Layout {
        int page;
        PaperSize size;
        Orientation orientation;
    };

    // What pageWidth returns while it is not refused.
    int sheetWidth = 11906;
    // Checked against the count before it is incremented, so 0 refuses the very first counted
    // operation; the default -1 never matches.
    int failAt = -1; // the number of the operation that fails, counting from 0

    // Starts at 1 and rises only on a newPage that succeeds; each recorded item carries the value
    // current when it was drawn.
    int pages = 1;
    bool ended = false;
    bool aborted = false;
    int operations = 0;
    int afterFailure = 0; // operations attempted after the refusal
    QList<Text> texts;
    QList<Line> lines;
    QList<Circle> circles;
    QList<Layout> layouts;
    // abort is logged but not counted, and refused operations after the failure are not logged at
    // all.
    QList<QLatin1String> log; // one word per operation, in order

    QList<Text> textsOn(int page) const
    {
        QList<Text> out;
        for (const Text &t : texts)
            if (t.page == page)
                out << t;
        return out;
    }

    bool setPaperSize(PaperSize size) override
    {
        if (!step("paper"))
            return false;
        m_size = size;
        layouts << Layout{pages, m_size, m_orientation};
        return true;
    }
    bool setOrientation(Orientation orientation) override
    {
        if (!step("orientation"))
            return false;
        m_orientation = orientation;
        layouts << Layout{pages, m_size, m_orientation};
        return true;
    }
    bool setFontName(const QString &family) override { return set(m_family, family, "font"); }
    bool setFontSize(double points) override { return set(m_points, points, "size"); }
    bool setFontBold(bool bold) override { return set(m_bold, bold, "bold"); }
    bool setCurrentPosition(int x, int y) override
    {
        if (!step("position"))
            return false;
        m_pos = {x, y};
        return true;
    }
    bool printText(const QString &text) override
    {
        if (!step("text"))
            return false;
        texts << Text{pages, m_pos.x(), m_pos.y(), m_family, m_points, m_bold, text};
        return true;
    }
    // Here a refusal shows as an empty optional rather than false.
    std::optional<int> pageWidth() override
    {
        if (!step("width"))
            return std::nullopt;
        return sheetWidth;
    }
    bool newPage() override
    {
        if (!step("newPage"))
            return false;
        ++pages;
        return true;
    }
    bool endDocument() override
    {
        if (!step("end"))
            return false;
        ended = true;
        return true;
    }
    void setLateFailureReport(std::function<void()> report) override
    {
        lateFailureReport = std::move(report);
    }
    // The queue failing a job it took, later.
    void failLater()
    {
        // With no report registered, failLater does nothing.
        if (lateFailureReport)
            lateFailureReport();
    }
    std::function<void()> lateFailureReport;

    // abort goes around step: it is never counted or refused, so it still runs and shows in the
    // log after a failure.
    void abort() override
    {
        log << QLatin1String("abort");
        aborted = true;
    }
    bool setLineStyle(LineStyle style) override { return set(m_style, style, "style"); }
    bool line(QPoint from, QPoint to) override
    {
        if (!step("line"))
            return false;
        lines << Line{pages, m_style, from, to};
        return true;
    }
    bool setFillSolid() override { return set(m_filled, true, "fill"); }
    bool circle(QPoint centre, int radius) override
    {
        if (!step("circle"))
            return false;
        circles << Circle{pages, m_filled, centre, radius};
        return true;
    }

private:
    // Gate for every counted operation. Once one is refused, every later one is refused as well,
    // without being logged or counted, and only tallied in afterFailure. Example: with failAt 2,
    // paper and orientation pass, the third operation's word is logged, that operation is refused,
    // and so is everything after it.
    bool step(const char *name)
    {
        if (m_failed) {
            ++afterFailure;
            return false;
        }
        log << QLatin1String(name);
        if (operations++ == failAt) {
            m_failed = true;
            return false;
        }
        return true;
    }
    // Shared body of the plain setters. The field changes only if step accepts, so a refused
    // setter leaves the previous setting in force for anything recorded later.
    template <typename T> bool set(T &field, T value, const char *name)
    {
        if (!step(name))
            return false;
        field = value;
        return true;
    }

    bool m_failed = false;
    // Initial layout; the first Layout recorded carries these values for whichever of size and
    // orientation has not been set yet.
    PaperSize m_size = PaperSize::A4;
    Orientation m_orientation = Orientation::Portrait;
    QString m_family;
    double m_points = 0;
    bool m_bold = false;
    QPoint m_pos;
    LineStyle m_style = LineStyle::Solid;
    bool m_filled = false;
};
