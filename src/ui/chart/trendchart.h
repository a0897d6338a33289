// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/page/chartgeometry.h"

#include <QFrame>

#include <vector>

class GVarMod;
class QPainter;

// What a chart draws besides the readings: its inner area, the zero line, the dotted grey
// grid and the tick marks under the points.
struct ChartLayout {
    ChartGeometry geometry;
    QSize inner; // inside the 2-px sunken border
    int lineEnd; // zero line and grid run from x 0 to here, clipped at the edge
    std::vector<int> gridLevels; // top to bottom
    int tickTop;
    int tickBottom;
};

// The readout panel's chart: 405 x 245 px inside the border, a quarter of the scale
// between grid levels, the zero level solid black and not among them.
ChartLayout showFormChartLayout();

// A chart area (a form's Picture1): the current page of the log drawn from the shared
// state on every repaint, never from a kept image, so a redraw after any change of the
// page, the scale or the log shows exactly that state. While the live page only grows by
// new readings, only the pixels of the new lines and markers are repainted (the window
// keeps the rest); any other change repaints the whole area. Antialiasing stays off so
// that every line and marker lands on the pixels its numbers name.
//
// Pointer movements over the inner area are reported in its own pixel coordinates while
// the chart holds the pointer capture it takes on the first movement; the form's cursor
// readout hands the capture back with releasePointer() once the pointer is outside.
// Controls shown inside the chart (the readout boxes and the cursor line) go on
// inner(), which is clipped to the inner area like the drawing.
class TrendChart : public QFrame {
    Q_OBJECT
public:
    static constexpr int border = 2;

    explicit TrendChart(GVarMod &vars, QWidget *parent = nullptr);

    // Clear and redraw: refill plotPoints for the page and have the area repainted anew.
    void Picture1_Paint();

    QWidget *inner() const { return m_inner; }
    const ChartLayout &layout() const { return m_layout; }
    void releasePointer();

    // The page moves a keyboard user asks for while the chart has the focus.
    enum class PageKey { First, Previous, Next, Last };

signals:
    void moved(QPointF position);
    void pageKeyPressed(PageKey key);

protected:
    TrendChart(GVarMod &vars, ChartLayout layout, QWidget *parent);
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    class Surface;
    friend class Surface;

    // What a drawing shows: the page, how many of its points, the log and the scale.
    struct Shown {
        std::int32_t pageFirst = 0;
        std::int32_t points = 0; // 0 while the log is empty
        std::int32_t recordCount = 0;
        std::int32_t yScale = 0;
        bool operator==(const Shown &) const = default;
    };
    Shown shownNow() const;
    // True when `later` is `earlier` with more readings on the same page: only the new
    // points need repainting.
    static bool extends(const Shown &earlier, const Shown &later);
    // The inner area's pixels that the points after `from` touch (plotPoints filled).
    QRect newPointsArea(std::int32_t from) const;

    // Each draws, in order, what touches `dirty`, the area being repainted.
    void paintSurface(QPainter &p, const QRect &dirty);
    void drawWhole(QPainter &p, const QRect &dirty);
    void drawReadings(QPainter &p, const QRect &dirty);

    GVarMod &m_vars;
    ChartLayout m_layout;
    QWidget *m_inner = nullptr; // the Surface
    Shown m_shown; // what the window shows once the repaints asked for are done
    bool m_shownKnown = false;
};

// A cursor line: a vertical dotted line one pixel wide, moved along with the pointer.
class CursorLine final : public QWidget {
public:
    CursorLine(const QColor &colour, int length, QWidget *parent);

    void moveToX(int x) { move(x, 0); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};
