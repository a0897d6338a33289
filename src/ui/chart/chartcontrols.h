// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class ChartPage;
class PictureButton;
class QLabel;
class TrendChart;
class QWidget;

// The controls the readout's chart and the graph window build alike.

// A label of the chart's frame: black text on the form's background.
QLabel *chartLabel(QWidget *parent, QRect geometry, const QFont &font, Qt::Alignment alignment,
    const QString &text = {});

// A paging button: a 60 x 21 picture of ImageList1 under a pointing hand.
PictureButton *pagingButton(QWidget *parent, QPoint topLeft, const QString &picture);

// A zoom or magnifier button: a 40 x 40 picture in a single-line 42 x 42 frame. With a
// pressed picture, it shows that one between press and release.
PictureButton *zoomButton(
    QWidget *parent, QPoint topLeft, const QString &normal, const QString &pressed = {});

// A box of the cursor readout inside a chart: text in a single-line frame on the given
// background, hidden until the pointer comes, and never in the pointer's way.
QLabel *cursorBox(QWidget *parent, QRect geometry, const QFont &font, const QColor &background);
// A cursor readout box sized to its text: never narrower than its place, wider when the
// text needs it ("4.5678MOhm" in a box made for shorter values).
void fitCursorBox(QLabel *box, int placeWidth);

// The names a screen reader gives the charts' controls, the same in both windows: the
// paging buttons left to right (0 to 4), the zoom buttons, the chart with its keys.
void describePagingButton(QWidget *button, int index);
void describeZoomButtons(QWidget *smallerScale, QWidget *largerScale);
void describeChart(QWidget *chart, const QString &name);
// PgUp, PgDn, Home and End on a focused chart move the page both charts show.
void followPageKeys(TrendChart *chart, ChartPage &page);
