// SPDX-License-Identifier: GPL-3.0-or-later
#include "chartgeometry.h"

#include "core/log/gvarmod.h"
#include "core/log/numbertext.h"

#include <cmath>

int plotY(double value, int yScale, const ChartGeometry &geometry)
{
    // The offset is computed in double before the single rounding: on the readout chart (zeroY
    // 123, 100 pixels per scale) with yScale 400, the value 200 gives 123 - 50 = 73, and the value
    // 2 gives 122.5, which rounds to the even row 122.
    const double offset = (value * geometry.pixelsPerScale) / yScale;
    return int(roundHalfEven(geometry.zeroY - offset));
}

// Point i shows record pageFirst + i - 1, and slot 0 of plotPoints stays unused. For example, with
// pageFirst 101, point 1 is record 101 at x = xStep. The scale comes from vars.yScale, not from
// the geometry.
void fillPlotPoints(GVarMod &vars, const ChartGeometry &geometry)
{
    for (int i = 1; i <= vars.pagePoints; ++i) {
        PlotPoint &point = vars.plotPoints[std::size_t(i)];
        point.recordIndex = vars.pageFirst + i - 1;
        point.x = geometry.xStep * i;
        point.y = plotY(vars.log[point.recordIndex].value, vars.yScale, geometry);
    }
}

// Halves go to the even number: with xStep 4, x = 10 gives 2.5 and so point 2, while x = 14 gives
// 3.5 and so point 4.
int cursorPointNumber(double x, int xStep)
{
    return int(roundHalfEven(x / xStep));
}

const ReadingRecord *recordUnderCursor(const GVarMod &vars, double x, int xStep)
{
    const int n = cursorPointNumber(x, xStep);
    // The point number is checked before plotPoints is indexed, so only slots 1..pagePoints are
    // read.
    if (vars.recordCount < 1 || n < 1 || n > vars.pagePoints)
        return nullptr;
    // The stored index is checked again against recordCount, because plotPoints belong to the page
    // drawn last. After the log has been emptied, that index can name a record that no longer
    // exists.
    const int index = vars.plotPoints[std::size_t(n)].recordIndex;
    return index >= 1 && index <= vars.recordCount ? &vars.log[index] : nullptr;
}

const std::array<QString, 9> &yScaleChoices()
{
    static const std::array<QString, 9> choices{
        QStringLiteral("4000"),
        QStringLiteral("2000"),
        QStringLiteral("1000"),
        QStringLiteral("400"),
        QStringLiteral("200"),
        QStringLiteral("100"),
        QStringLiteral("40"),
        QStringLiteral("20"),
        QStringLiteral("10"),
    };
    return choices;
}

namespace {

// Only an exact text match counts, so "0400" or " 400" gives -1.
int choiceIndex(const QString &text)
{
    const auto &choices = yScaleChoices();
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == text)
            return int(i);
    return -1;
}

// The list runs largest first, so +1 moves to a smaller number. Stepping smaller from "10" reaches
// index 9, which is past the end, so the result is nullopt.
std::optional<QString> step(const QString &text, int direction)
{
    const int i = choiceIndex(text);
    if (i < 0)
        return text;
    const int next = i + direction;
    if (next < 0 || next >= int(yScaleChoices().size()))
        return std::nullopt;
    return yScaleChoices()[std::size_t(next)];
}

} // namespace

std::optional<QString> nextSmallerScale(const QString &text)
{
    return step(text, +1);
}

std::optional<QString> nextLargerScale(const QString &text)
{
    return step(text, -1);
}

QString levelText(double value, const QLocale &locale)
{
    // Whole values skip the locale entirely and come out ungrouped, so 3500 gives "3500".
    if (value == std::floor(value))
        return QString::number(static_cast<long long>(value));
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // The shortest form gives only the digits the value needs, so 7.5 becomes "7,5" in German.
    return plain.toString(value, 'f', QLocale::FloatingPointShortest);
}

ShowFormYLabels showFormYLabels(const QString &text, const QLocale &locale)
{
    const int i = choiceIndex(text);
    const int a = i < 0 ? 400 : yScaleChoices()[std::size_t(i)].toInt();
    ShowFormYLabels result{a, {}};
    constexpr double fractions[4] = {1.0, 0.75, 0.5, 0.25};
    // Slot k is a level from the top and slot 7 - k is its negative. With a = 400 this gives 400,
    // 300, 200, 100, then -100, -200, -300, -400.
    for (std::size_t k = 0; k < 4; ++k) {
        result.labels[k] = levelText(a * fractions[k], locale);
        result.labels[7 - k] = levelText(-a * fractions[k], locale);
    }
    return result;
}

std::array<QString, 16> graphYLabels(int a, const QLocale &locale)
{
    // Every level in double precision from a: the top one and its halves, quarters and
    // eighths, so the scale 10 gives 8.75, 6.25, 3.75 and 1.25 exactly.
    const double d = a;
    const double levels[8]
        = {d, (d / 8) * 7, (d / 4) * 3, (d / 8) * 5, d / 2, (d / 8) * 3, d / 4, d / 8};
    std::array<QString, 16> labels;
    // Each level also fills its mirror slot: with a = 10, k = 0 sets labels[0] to "10" and
    // labels[15] to "-10".
    for (std::size_t k = 0; k < 8; ++k) {
        labels[k] = levelText(levels[k], locale);
        labels[15 - k] = levelText(-levels[k], locale);
    }
    return labels;
}
