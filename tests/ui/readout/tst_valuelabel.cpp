// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/uifonts.h"
#include "ui/readout/valuelabel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTest>

namespace {

// Every form the readout shows: signs, the decimal point in each place, overload, and digit
// runs that kerning treats apart ("11" is kerned in Arial's metrics).
QStringList valueTexts()
{
    QStringList texts{QStringLiteral(".OL"), QStringLiteral("-.OL"), QStringLiteral("0"),
        QStringLiteral("1"), QStringLiteral("-1"), QString()};
    const QStringList digitRuns{QStringLiteral("00000"), QStringLiteral("11111"),
        QStringLiteral("12345"), QStringLiteral("67890"), QStringLiteral("10101"),
        QStringLiteral("99999"), QStringLiteral("71117"), QStringLiteral("40414")};
    for (const QString &digits : digitRuns)
        for (int decimals = 0; decimals <= 4; ++decimals)
            for (const QString &sign : {QString(), QStringLiteral("-")}) {
                QString t = digits;
                if (decimals > 0)
                    t.insert(digits.size() - decimals, u'.');
                texts << sign + t;
            }
    return texts;
}

// What a label paints over a background that shows every blending error.
QImage painted(QLabel &label, QImage::Format format)
{
    QImage image(label.size(), format);
    QPainter background(&image);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor(180, 200, 150));
    gradient.setColorAt(1, QColor(40, 90, 200));
    background.fillRect(image.rect(), gradient);
    background.end();
    label.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

} // namespace

class TestValueLabel : public QObject {
    Q_OBJECT
private slots:
    void drawsWhatALabelDraws();
};

void TestValueLabel::drawsWhatALabelDraws()
{
    // Each text twice: the second time from the kept glyphs.
    QLabel label;
    ValueLabel value;
    for (QLabel *l : {&label, static_cast<QLabel *>(&value)}) {
        l->setFont(uiFont(QStringLiteral("Arial"), 72));
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setGeometry(16, 56, 441, 97);
    }
    for (const QColor &colour : {QColor(Qt::black), QColor(192, 0, 0)}) {
        for (QLabel *l : {&label, static_cast<QLabel *>(&value)}) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, colour);
            l->setPalette(p);
        }
        for (int round = 0; round < 2; ++round)
            for (const QString &text : valueTexts()) {
                label.setText(text);
                value.setText(text);
                // The window's own format on X, and the one of an image with alpha.
                for (auto format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
                    QVERIFY2(painted(label, format) == painted(value, format), qPrintable(text));
            }
    }
}

QTEST_MAIN(TestValueLabel)
#include "tst_valuelabel.moc"
