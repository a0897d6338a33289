// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <array>
#include <initializer_list>

class ChartPage;
class CursorLine;
class PictureButton;
class QLabel;
class TrendChart;
class QWidget;

// The controls the readout's chart and the graph window build alike.

// A label of the chart's frame: black text on the form's background.
QLabel *chartLabel(QWidget *parent, QRect geometry, const QFont &font, Qt::Alignment alignment,
    const QString &text = {});

// A zoom or magnifier button: a 40 x 40 picture in a single-line 42 x 42 frame. With a
// pressed picture, it shows that one between press and release.
PictureButton *zoomButton(
    QWidget *parent, QPoint topLeft, const QString &normal, const QString &pressed = {});

// Where a chart's buttons stand on its form: the five paging buttons left to right (first,
// previous, live, next, last page), and the two zoom buttons.
struct ChartButtonPlaces {
    std::array<QPoint, 5> paging;
    QPoint smallerScale;
    QPoint largerScale;
};

// How a paging button shows that it is being used: the readout's light up while the
// pointer is over them and carry tips, the graph window's while the mouse button holds them.
enum class PagingHighlight { UnderPointer, WhilePressed };

struct ChartButtons {
    std::array<PictureButton *, 5> paging{};
    PictureButton *smallerScale = nullptr; // zoom in: the curve grows
    PictureButton *largerScale = nullptr; // zoom out
};

// A chart's paging and zoom buttons, each wired straight to the page that both charts show,
// and named for a screen reader.
ChartButtons buildChartButtons(
    QWidget *parent, ChartPage &page, const ChartButtonPlaces &places, PagingHighlight highlight);

// A box of the cursor readout inside a chart: text in a single-line frame on the given
// background, hidden until the pointer comes, and never in the pointer's way.
QLabel *cursorBox(QWidget *parent, QRect geometry, const QFont &font, const QColor &background);
// A cursor readout box sized to its text: never narrower than its place, wider when the
// text needs it ("4.5678MOhm" in a box made for shorter values).
void fitCursorBox(QLabel *box, int placeWidth);
// Where a box asked for at `wanted` goes so that all of it stays inside the chart's area:
// moved left from the right edge and up from the bottom one.
QPoint keptInside(QPoint wanted, QSize box, QSize area);
// Whether the pointer, in the chart's own pixels, is over its area.
bool overChart(QPointF position, QSize area);
// The pointer left the chart: the cursor line and the boxes inside the chart go, the texts
// outside it are emptied, and the chart lets go of the pointer.
void clearCursorReadout(TrendChart *chart, CursorLine *line, std::initializer_list<QLabel *> boxes,
    std::initializer_list<QLabel *> captions = {});

// The name a screen reader gives a chart, with its keys.
void describeChart(QWidget *chart, const QString &name);
// PgUp, PgDn, Home and End on a focused chart move the page both charts show.
void followPageKeys(TrendChart *chart, ChartPage &page);
