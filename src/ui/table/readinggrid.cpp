// SPDX-License-Identifier: GPL-3.0-or-later
#include "readinggrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

class SteadyScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override
    {
        // The view sets the range and the steps again at every layout.
        if ((change == SliderRangeChange || change == SliderStepsChange) && look() == m_painted)
            return;
        QScrollBar::sliderChange(change);
    }

    void paintEvent(QPaintEvent *event) override
    {
        m_painted = look();
        QScrollBar::paintEvent(event);
    }

private:
    // What the painted bar depends on beyond its size and the pointer: where the handle
    // is, and whether it stands at either end.
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool enabled = false;
        bool operator==(const Look &) const = default;
    };

    Look look() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(
                    QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            option.sliderValue == option.minimum, option.sliderValue == option.maximum,
            isEnabled()};
    }

    Look m_painted;
};

} // namespace

ReadingGrid::ReadingGrid(QWidget *parent) : QTableView(parent)
{
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
}

void ReadingGrid::layOutNow()
{
    executeDelayedItemsLayout();
}

void ReadingGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Without the focus the current cell looks like any other (the view repaints itself
    // whole when the focus comes or goes), and the table makes each new reading's row
    // current: repainting the row the cursor left would paint a second row per reading.
    // Nor is a screen reader told of a cursor that is not where the keyboard is.
    if (!hasFocus())
        return;
    QTableView::currentChanged(current, previous);
}

void ReadingGrid::rowsInserted(const QModelIndex &parent, int start, int end)
{
    const int rowHeight = verticalHeader()->defaultSectionSize();
    const bool oneOnTop = !parent.isValid() && start == 0 && end == 0 && rowHeight > 0
        && verticalHeader()->sectionResizeMode(0) == QHeaderView::Fixed;
    const bool atTop = verticalScrollBar()->value() == 0;
    // Every row that goes in above a view scrolled down keeps the rows in view, also when
    // the whole view is laid out anew afterwards.
    if (oneOnTop && !atTop)
        keepRowsInView(rowHeight);
    if (!oneOnTop || m_pending != Pending::Nothing)
        m_pending = Pending::Other;
    else
        m_pending = atTop ? Pending::OneRowOnTop : Pending::RowsKeptInView;
    QTableView::rowsInserted(parent, start, end);
}

void ReadingGrid::keepRowsInView(int rowHeight)
{
    // The view moves down by the new row: the scroll bar (whose range the view widens
    // only at its next layout) and where the rows start. The scroll bar says nothing of it,
    // so the pixels on screen, which show the same rows, are not scrolled.
    QScrollBar *bar = verticalScrollBar();
    const int step = verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : rowHeight;
    {
        const QSignalBlocker quiet(bar);
        bar->setMaximum(bar->maximum() + step);
        bar->setValue(bar->value() + step);
    }
    verticalHeader()->setOffset(verticalHeader()->offset() + rowHeight);
}

void ReadingGrid::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    m_pending = Pending::Other;
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void ReadingGrid::reset()
{
    m_pending = Pending::Other;
    QTableView::reset();
}

void ReadingGrid::doItemsLayout()
{
    const Pending pending = m_pending;
    m_pending = Pending::Nothing;
    if (pending == Pending::RowsKeptInView) {
        updateGeometries(); // the scroll bar's range; the rows in view are where they were
        return;
    }
    // rowsInserted saw one row of the fixed height go in; the user may have scrolled since.
    if (pending != Pending::OneRowOnTop || verticalScrollBar()->value() != 0) {
        QTableView::doItemsLayout();
        return;
    }
    // The scroll bar's range and the headers follow the new row count; the rows on screen
    // move down by one row, and the strip this uncovers at the top (the new row) is the
    // only part painted.
    updateGeometries();
    viewport()->scroll(0, verticalHeader()->defaultSectionSize());
}
