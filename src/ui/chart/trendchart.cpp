// SPDX-License-Identifier: GPL-3.0-or-later
#include "trendchart.h"

#include "core/log/gvarmod.h"
#include "platform/gui/accessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

const QColor kBackground(224, 224, 224);
const QColor kGrid(192, 192, 192);
const QColor kTrace(255, 0, 0);

QPen pen(const QColor &colour, Qt::PenStyle style)
{
    QPen p(colour, 1, style, Qt::FlatCap);
    p.setCosmetic(true);
    return p;
}

constexpr int markerRadius = 2;

// The pixels a one-pixel line between two points can touch, with a pixel to spare.
QRect lineReach(int x1, int y1, int x2, int y2)
{
    return QRect(
        QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
        .adjusted(-1, -1, 1, 1);
}

// The pixels a marker can touch, its outline included, with a pixel to spare.
QRect markerReach(const PlotPoint &pt)
{
    const int reach = markerRadius + 2;
    return QRect(pt.x - reach, pt.y - reach, 2 * reach + 1, 2 * reach + 1);
}

} // namespace

ChartLayout showFormChartLayout()
{
    return {showFormGeometry, {405, 245}, 415, {23, 48, 73, 98, 148, 173, 198, 223}, 244, 247};
}

// The inner area: draws and takes the pointer.
class TrendChart::Surface final : public QWidget {
public:
    explicit Surface(TrendChart &chart) : QWidget(&chart), m_chart(chart)
    {
        setMouseTracking(true);
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        m_chart.paintSurface(p, event->rect());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Holding the capture brings the first movement outside the area here too, so
        // the readout disappears as soon as the pointer leaves.
        if (QWidget::mouseGrabber() != this)
            grabMouse();
        emit m_chart.moved(event->position());
    }

private:
    TrendChart &m_chart;
};

TrendChart::TrendChart(GVarMod &vars, QWidget *parent)
    : TrendChart(vars, showFormChartLayout(), parent)
{
}

TrendChart::TrendChart(GVarMod &vars, ChartLayout layout, QWidget *parent)
    : QFrame(parent), m_vars(vars), m_layout(std::move(layout))
{
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setFocusPolicy(Qt::TabFocus); // Tab reaches it; the page keys move its page
    setFixedSize(m_layout.inner + QSize(2 * border, 2 * border));
    m_inner = new Surface(*this);
    m_inner->setGeometry(QRect(QPoint(border, border), m_layout.inner));
}

void TrendChart::Picture1_Paint()
{
    // The points are computed now, not only when the repaint comes, so that the cursor
    // readout names the records of the page just moved to.
    if (m_vars.recordCount > 0)
        fillPlotPoints(m_vars, m_layout.geometry);
    // Decided at every call, so that a change between two repaints (the log emptied and
    // filled again) is never taken for the page growing.
    const Shown now = shownNow();
    if (m_shownKnown && now == m_shown)
        return;
    if (m_shownKnown && extends(m_shown, now))
        m_inner->update(newPointsArea(m_shown.points));
    else
        m_inner->update();
    m_shown = now;
    m_shownKnown = true;
}

TrendChart::Shown TrendChart::shownNow() const
{
    const bool any = m_vars.recordCount > 0;
    return {m_vars.pageFirst, any ? m_vars.pagePoints : 0, m_vars.recordCount, m_vars.yScale};
}

bool TrendChart::extends(const Shown &earlier, const Shown &later)
{
    return earlier.points >= 1 && later.pageFirst == earlier.pageFirst
        && later.yScale == earlier.yScale && later.points > earlier.points
        && later.recordCount - earlier.recordCount == later.points - earlier.points;
}

QRect TrendChart::newPointsArea(std::int32_t from) const
{
    // From the last point drawn (the new line starts there) to the newest, with the
    // markers' reach.
    QRect area;
    for (std::int32_t i = std::max(from, 1); i <= m_vars.pagePoints; ++i) {
        const PlotPoint &pt = m_vars.plotPoints[std::size_t(i)];
        area |= QRect(pt.x, pt.y, 1, 1);
    }
    return area.adjusted(-4, -4, 4, 4);
}

void TrendChart::releasePointer()
{
    if (QWidget::mouseGrabber() == m_inner)
        m_inner->releaseMouse();
}

void TrendChart::paintSurface(QPainter &p, const QRect &dirty)
{
    // The page is drawn in its order, leaving out the lines and markers that lie wholly
    // outside the area being repainted: clipping would throw all their pixels away, and
    // a new reading repaints only a few pixels around its line.
    drawWhole(p, dirty);
    if (hasFocus()) // the keyboard's mark, inside the edge; it goes with the focus
        drawFocusMark(p, QRect(QPoint(1, 1), m_layout.inner - QSize(2, 2)));
}

void TrendChart::drawWhole(QPainter &p, const QRect &dirty)
{
    const ChartLayout &l = m_layout;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(QPoint(0, 0), l.inner), kBackground);

    auto drawLine = [&p, &dirty](int x1, int y1, int x2, int y2) {
        if (lineReach(x1, y1, x2, y2).intersects(dirty))
            p.drawLine(x1, y1, x2, y2);
    };
    p.setPen(pen(Qt::black, Qt::SolidLine));
    drawLine(0, l.geometry.zeroY, l.lineEnd, l.geometry.zeroY);
    p.setPen(pen(kGrid, Qt::DotLine));
    for (int y : l.gridLevels)
        drawLine(0, y, l.lineEnd, y);
    p.setPen(pen(kGrid, Qt::SolidLine));
    for (int i = 1; i <= GVarMod::pageSize; ++i) {
        const int x = l.geometry.xStep * i;
        drawLine(x, l.tickTop, x, l.tickBottom);
    }

    if (m_vars.recordCount > 0)
        drawReadings(p, dirty);
}

void TrendChart::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
        emit pageKeyPressed(PageKey::Previous);
        break;
    case Qt::Key_PageDown:
        emit pageKeyPressed(PageKey::Next);
        break;
    case Qt::Key_Home:
        emit pageKeyPressed(PageKey::First);
        break;
    case Qt::Key_End:
        emit pageKeyPressed(PageKey::Last);
        break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TrendChart::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    m_inner->update();
}

void TrendChart::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    m_inner->update();
}

void TrendChart::drawReadings(QPainter &p, const QRect &dirty)
{
    const ChartLayout &l = m_layout;
    fillPlotPoints(m_vars, l.geometry);
    p.setPen(pen(kTrace, Qt::SolidLine));
    p.setBrush(kTrace);
    const auto &pts = m_vars.plotPoints;
    auto marker = [&p, &dirty](const PlotPoint &pt) {
        if (markerReach(pt).intersects(dirty))
            p.drawEllipse(QPoint(pt.x, pt.y), markerRadius, markerRadius);
    };
    if (m_vars.pagePoints == 1)
        marker(pts[1]);
    for (int i = 2; i <= m_vars.pagePoints; ++i) {
        const PlotPoint &a = pts[std::size_t(i)];
        const PlotPoint &b = pts[std::size_t(i) - 1];
        if (lineReach(a.x, a.y, b.x, b.y).intersects(dirty))
            p.drawLine(a.x, a.y, b.x, b.y);
        marker(a);
        marker(b);
    }
}

CursorLine::CursorLine(const QColor &colour, int length, QWidget *parent)
    : QWidget(parent), m_colour(colour)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 1, length + 1);
    hide();
}

void CursorLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(pen(m_colour, Qt::DotLine));
    p.drawLine(0, 0, 0, height() - 1);
}
