// SPDX-License-Identifier: GPL-3.0-or-later
#include "chartcontrols.h"

#include "trendchart.h"

#include "core/page/chartpage.h"
#include "platform/gui/accessibility.h"
#include "platform/gui/picturebutton.h"
#include "platform/gui/pictures.h"

#include <QLabel>

#include <algorithm>

QLabel *chartLabel(QWidget *parent, QRect geometry, const QFont &font, Qt::Alignment alignment,
    const QString &text)
{
    // The label gets the parent, so the parent's widget tree owns and deletes it.
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    l->setFont(font);
    // Callers pass only the horizontal alignment; every label is centred vertically in its row.
    l->setAlignment(alignment | Qt::AlignVCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    return l;
}

namespace {

// A paging button of ImageList1: its picture, the highlighted one, what a screen reader
// says of it and the readout's tip, and what it does to the page.
struct Paging {
    const char *normal;
    const char *highlighted;
    const char *name;
    const char *description;
    const char *tip;
    // The page move the button's click calls; its bool result is dropped by the connection.
    bool (ChartPage::*operation)();
};

// Entries follow the left-to-right order of ChartButtonPlaces::paging, and buildChartButtons pairs
// them by index. The live and last buttons both call goLastPage.
constexpr Paging kPaging[] = {
    {"page_first", "page_first_hot", "Erste Seite",
        "Zeigt die ersten Messwerte; im Diagramm auch mit Pos1.", "first page",
        &ChartPage::goFirstPage},
    {"page_prev", "page_prev_hot", "Vorige Seite",
        "Blättert zurück; im Diagramm auch mit Bild auf.", "previous page",
        &ChartPage::goPreviousPage},
    {"page_live", "page_live_hot", "Neueste Messwerte",
        "Zeigt die neuesten Messwerte und folgt ihnen.", "last page", &ChartPage::goLastPage},
    {"page_next", "page_next_hot", "Nächste Seite", "Blättert vor; im Diagramm auch mit Bild ab.",
        "next page", &ChartPage::goNextPage},
    {"page_last", "page_last_hot", "Letzte Seite",
        "Zeigt die letzten Messwerte und folgt ihnen; im Diagramm auch mit Ende.", "last page",
        &ChartPage::goLastPage},
};

// Every paging picture is drawn at this size, and the pointer test in highlightUnderPointer uses
// it as the button's area.
constexpr QSize kPagingSize(60, 21);

void showPicture(PictureButton *button, const char *name)
{
    button->setPixmap(picture(QString::fromLatin1(name), kPagingSize));
}

// The readout's paging buttons light up under the pointer. The capture brings the first
// movement outside the button here, so the highlight goes the moment the pointer leaves.
void highlightUnderPointer(PictureButton *button, const Paging &paging)
{
    button->setMouseTracking(true);
    // The lambda keeps a reference to a kPaging entry, which lives for the whole program. Using
    // the button as the context ends the connection when the button is deleted.
    QObject::connect(button, &PictureButton::moved, button, [button, &paging](QPointF pos) {
        if (QWidget::mouseGrabber() != button)
            button->grabMouse();
        // The bounds are inclusive: at (60, 21) the button is still lit, and at (61, 10) it shows
        // its normal picture and gives the capture back.
        const bool over = pos.x() >= 0 && pos.x() <= kPagingSize.width() && pos.y() >= 0
            && pos.y() <= kPagingSize.height();
        showPicture(button, over ? paging.highlighted : paging.normal);
        if (!over)
            button->releaseMouse();
    });
}

// The graph window's follow the mouse button.
void highlightWhilePressed(PictureButton *button, const Paging &paging)
{
    QObject::connect(button, &PictureButton::pressed, button,
        [button, &paging] { showPicture(button, paging.highlighted); });
    QObject::connect(button, &PictureButton::released, button,
        [button, &paging] { showPicture(button, paging.normal); });
}

} // namespace

ChartButtons buildChartButtons(
    QWidget *parent, ChartPage &page, const ChartButtonPlaces &places, PagingHighlight highlight)
{
    ChartButtons buttons;
    // The loop runs over the five slots of ChartButtons::paging, which match the five entries of
    // kPaging.
    for (std::size_t i = 0; i < buttons.paging.size(); ++i) {
        const Paging &paging = kPaging[i];
        auto *b = new PictureButton(parent);
        b->setGeometry(QRect(places.paging[i], kPagingSize));
        showPicture(b, paging.normal);
        b->setCursor(Qt::PointingHandCursor);
        describe(b, QString::fromUtf8(paging.name), QString::fromUtf8(paging.description));
        // Only the readout's buttons carry tool tips, and only they track the pointer. The graph
        // window's buttons change their picture only between press and release.
        if (highlight == PagingHighlight::UnderPointer) {
            b->setToolTip(QString::fromLatin1(paging.tip));
            highlightUnderPointer(b, paging);
        } else {
            highlightWhilePressed(b, paging);
        }
        // The clicked signal goes straight to the ChartPage member function. With the page as
        // context, the connection ends if the page is deleted first.
        QObject::connect(b, &PictureButton::clicked, &page, paging.operation);
        buttons.paging[i] = b;
    }

    // ImageList2: the smaller scale's pictures are entries 2 and 3, the larger's 4 and 1.
    buttons.smallerScale = zoomButton(parent, places.smallerScale, QStringLiteral("zoom_apart"),
        QStringLiteral("zoom_apart_pressed"));
    buttons.largerScale = zoomButton(parent, places.largerScale, QStringLiteral("zoom_together"),
        QStringLiteral("zoom_together_pressed"));
    // The lambdas capture the page by reference, and the page is also the context, so the
    // connection never outlives it.
    QObject::connect(buttons.smallerScale, &PictureButton::clicked, &page,
        [&page] { page.stepYScale(ChartPage::Zoom::Smaller); });
    QObject::connect(buttons.largerScale, &PictureButton::clicked, &page,
        [&page] { page.stepYScale(ChartPage::Zoom::Larger); });
    describe(buttons.smallerScale, QStringLiteral("Vergrößern"),
        QStringLiteral("Die nächstkleinere Y-Skala: die Kurve wird größer."));
    describe(buttons.largerScale, QStringLiteral("Verkleinern"),
        QStringLiteral("Die nächstgrößere Y-Skala: die Kurve wird kleiner."));
    return buttons;
}

PictureButton *zoomButton(
    QWidget *parent, QPoint topLeft, const QString &normal, const QString &pressed)
{
    auto *b = new PictureButton(parent);
    // The 42 x 42 box leaves one pixel around the 40 x 40 picture for the single-line frame.
    b->setGeometry(QRect(topLeft, QSize(42, 42)));
    b->setBoxed(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setPixmap(picture(normal, {40, 40}));
    // With an empty pressed name, no press or release connection is made, so the picture never
    // changes.
    if (!pressed.isEmpty()) {
        // The picture names are captured by copy, so they stay valid after zoomButton returns.
        QObject::connect(b, &PictureButton::pressed, b, [b, pressed] {
            b->setPixmap(picture(pressed, {40, 40}));
        });
        QObject::connect(b, &PictureButton::released, b, [b, normal] {
            b->setPixmap(picture(normal, {40, 40}));
        });
    }
    return b;
}

QPoint keptInside(QPoint wanted, QSize box, QSize area)
{
    // Only the right and bottom edges are enforced. For example, with wanted.x 650, a 99-pixel box
    // and a 703-pixel area, x becomes min(650, 604) = 604.
    return {std::min(wanted.x(), area.width() - box.width()),
        std::min(wanted.y(), area.height() - box.height())};
}

bool overChart(QPointF position, QSize area)
{
    // The edges count as over the chart, matching the inclusive test used by the paging buttons.
    return position.x() >= 0 && position.x() <= area.width() && position.y() >= 0
        && position.y() <= area.height();
}

void clearCursorReadout(TrendChart *chart, CursorLine *line, std::initializer_list<QLabel *> boxes,
    std::initializer_list<QLabel *> captions)
{
    line->hide();
    for (QLabel *box : boxes) {
        box->clear();
        box->hide();
    }
    for (QLabel *caption : captions)
        caption->clear();
    // The capture is released last, after everything has been hidden, so the chart stops getting
    // movements from outside it.
    chart->releasePointer();
}

void fitCursorBox(QLabel *box, int placeWidth)
{
    const int frame = 2 * box->frameWidth();
    // The width is the text's advance plus both frame sides, both margins and four pixels of
    // slack. A 90-pixel text in a 1-pixel frame with no margin needs 96, so the box keeps its
    // place width of 99. A 120-pixel text needs 126.
    const int needed
        = box->fontMetrics().horizontalAdvance(box->text()) + frame + 2 * box->margin() + 4;
    // Only the width changes; the height stays as it was built.
    box->resize(std::max(placeWidth, needed), box->height());
}

QLabel *cursorBox(QWidget *parent, QRect geometry, const QFont &font, const QColor &background)
{
    QLabel *l = chartLabel(parent, geometry, font, Qt::AlignLeft);
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setLineWidth(1);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, background);
    l->setPalette(p);
    // Pointer events pass through the box to the chart's surface, so moving over a box still
    // updates the readout.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The box starts hidden; the mouse-move handler shows it once the pointer is over the chart.
    l->hide();
    return l;
}

void describeChart(QWidget *chart, const QString &name)
{
    describe(chart, name,
        QStringLiteral("Bild auf: vorige Seite, Bild ab: nächste Seite, Pos1: erste Seite, "
                       "Ende: letzte Seite."));
}

void followPageKeys(TrendChart *chart, ChartPage &page)
{
    // Each key is mapped to the same ChartPage move as the matching paging button. With the page
    // as context, the connection ends when the page goes.
    QObject::connect(chart, &TrendChart::pageKeyPressed, &page, [&page](TrendChart::PageKey key) {
        switch (key) {
        case TrendChart::PageKey::First:
            page.goFirstPage();
            break;
        case TrendChart::PageKey::Previous:
            page.goPreviousPage();
            break;
        case TrendChart::PageKey::Next:
            page.goNextPage();
            break;
        case TrendChart::PageKey::Last:
            page.goLastPage();
            break;
        }
    });
}
