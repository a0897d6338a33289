// SPDX-License-Identifier: GPL-3.0-or-later
#include "chartcontrols.h"

#include "core/page/chartpage.h"
#include "trendchart.h"

#include "platform/gui/accessibility.h"
#include "platform/gui/picturebutton.h"
#include "platform/gui/pictures.h"

#include <QLabel>

#include <algorithm>

QLabel *chartLabel(QWidget *parent, QRect geometry, const QFont &font, Qt::Alignment alignment,
    const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(geometry);
    l->setFont(font);
    l->setAlignment(alignment | Qt::AlignVCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    return l;
}

PictureButton *pagingButton(QWidget *parent, QPoint topLeft, const QString &name)
{
    auto *b = new PictureButton(parent);
    b->setGeometry(QRect(topLeft, QSize(60, 21)));
    b->setPixmap(picture(name, {60, 21}));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

PictureButton *zoomButton(
    QWidget *parent, QPoint topLeft, const QString &normal, const QString &pressed)
{
    auto *b = new PictureButton(parent);
    b->setGeometry(QRect(topLeft, QSize(42, 42)));
    b->setBoxed(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setPixmap(picture(normal, {40, 40}));
    if (!pressed.isEmpty()) {
        QObject::connect(b, &PictureButton::pressed, b, [b, pressed] {
            b->setPixmap(picture(pressed, {40, 40}));
        });
        QObject::connect(b, &PictureButton::released, b, [b, normal] {
            b->setPixmap(picture(normal, {40, 40}));
        });
    }
    return b;
}

void fitCursorBox(QLabel *box, int placeWidth)
{
    const int frame = 2 * box->frameWidth();
    const int needed
        = box->fontMetrics().horizontalAdvance(box->text()) + frame + 2 * box->margin() + 4;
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
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->hide();
    return l;
}

void describePagingButton(QWidget *button, int index)
{
    static const char *const names[]
        = {"Erste Seite", "Vorige Seite", "Neueste Messwerte", "Nächste Seite", "Letzte Seite"};
    static const char *const descriptions[] = {
        "Zeigt die ersten Messwerte; im Diagramm auch mit Pos1.",
        "Blättert zurück; im Diagramm auch mit Bild auf.",
        "Zeigt die neuesten Messwerte und folgt ihnen.",
        "Blättert vor; im Diagramm auch mit Bild ab.",
        "Zeigt die letzten Messwerte und folgt ihnen; im Diagramm auch mit Ende.",
    };
    describe(button, QString::fromUtf8(names[index]), QString::fromUtf8(descriptions[index]));
}

void describeZoomButtons(QWidget *smallerScale, QWidget *largerScale)
{
    describe(smallerScale, QStringLiteral("Vergrößern"),
        QStringLiteral("Die nächstkleinere Y-Skala: die Kurve wird größer."));
    describe(largerScale, QStringLiteral("Verkleinern"),
        QStringLiteral("Die nächstgrößere Y-Skala: die Kurve wird kleiner."));
}

void describeChart(QWidget *chart, const QString &name)
{
    describe(chart, name,
        QStringLiteral("Bild auf: vorige Seite, Bild ab: nächste Seite, Pos1: erste Seite, "
                       "Ende: letzte Seite."));
}

void followPageKeys(TrendChart *chart, ChartPage &page)
{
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
