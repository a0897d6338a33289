// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableView>

// The reading table's grid (the view of the table model). Each reading goes in as row 0.
// While the user looks at the top of the table, the rows already on screen are moved down
// by one row and only the new row is painted, instead of the whole view being drawn anew
// with every reading; the rows are all of one height, so the screen ends up the same,
// pixel for pixel. Further down, the rows in view stay the records they are while the new
// one goes in above them: the view moves down by the new row, and nothing is painted. Any
// other change of the rows (a reset, rows removed, more than one row between two layouts)
// lays out and paints the whole view as a table view does.
// The vertical scroll bar, whose range grows with every reading, is repainted only when
// its look changes (once its handle has shrunk to its smallest, it no longer does).
// Both lean on how QTableView lays itself out (doItemsLayout, updateGeometries, the
// header's offset), as checked with Qt 6.4.2: with another Qt, the table's form test and the
// desk's screen comparison say whether the screen is still a table view's.
class ReadingGrid final : public QTableView {
    Q_OBJECT
public:
    explicit ReadingGrid(QWidget *parent = nullptr);

    void doItemsLayout() override;
    void reset() override;
    // Lays the view out at once instead of at the next turn of the event loop. Called after
    // each new reading, a paint can never come between a new row and the move of the rows
    // on screen (it would draw the rows where they are after the move, and the move would
    // then show one of them twice), and readings that come in a burst each move the rows by
    // one instead of making the view lay itself out whole.
    void layOutNow();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

private:
    void keepRowsInView(int rowHeight);

    enum class Pending { Nothing, OneRowOnTop, RowsKeptInView, Other };
    Pending m_pending = Pending::Nothing;
};
