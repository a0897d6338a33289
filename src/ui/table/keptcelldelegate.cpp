// SPDX-License-Identifier: GPL-3.0-or-later
#include "keptcelldelegate.h"

#include <QAbstractScrollArea>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>

#include <optional>

namespace {

// About twenty-five cells of the table's size. The few cells that repeat are used again
// soon and so stay; each number of a record is drawn once and soon gives way.
constexpr qsizetype kKeptBytes = 256 * 1024;

// The image the painter fills, when it is one: a view's window backing store.
const QImage *targetImage(const QPainter *painter)
{
    const QPaintEngine *engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    const QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    return static_cast<const QImage *>(device);
}

bool wholePixelMove(const QTransform &t)
{
    return t.type() <= QTransform::TxTranslate && t.dx() == qRound(t.dx())
        && t.dy() == qRound(t.dy());
}

// The view's plain background under its cells: the viewport fills itself with one opaque
// colour before the cells are drawn.
std::optional<QColor> plainBackground(const QWidget *view)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(view);
    const QWidget *viewport = area ? area->viewport() : nullptr;
    if (!viewport || !viewport->autoFillBackground()
        || viewport->testAttribute(Qt::WA_StyledBackground))
        return std::nullopt;
    const QBrush brush = viewport->palette().brush(viewport->backgroundRole());
    if (brush.style() != Qt::SolidPattern || !brush.isOpaque())
        return std::nullopt;
    return brush.color();
}

} // namespace

size_t qHash(const KeptCellDelegate::Look &look, size_t seed) noexcept
{
    return qHashMulti(seed, look.text, look.font, look.size.width(), look.size.height(),
        look.palette, look.state, look.features, look.background);
}

KeptCellDelegate::KeptCellDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_kept(kKeptBytes)
{
}

void KeptCellDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget *view = option.widget;
    const QImage *target = targetImage(painter);
    const std::optional<QColor> background = plainBackground(view);
    const bool plain = target && background && view && !cell.text.isEmpty() && cell.icon.isNull()
        && cell.backgroundBrush.style() == Qt::NoBrush
        && !(cell.features
            & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration))
        && !cell.rect.isEmpty() && target->devicePixelRatio() == 1.0
        && wholePixelMove(painter->deviceTransform()) && painter->opacity() == 1.0
        && painter->compositionMode() == QPainter::CompositionMode_SourceOver;
    if (!plain) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    const Look key{cell.text, cell.font, cell.rect.size(), cell.palette.cacheKey(),
        quintptr(view->style()), uint(cell.state), uint(cell.features), uint(cell.displayAlignment),
        uint(painter->renderHints()), int(cell.textElideMode), int(cell.direction),
        int(target->format()), cell.showDecorationSelected, background->rgba(),
        painter->pen().color().rgba()};
    if (const QImage *kept = m_kept.object(key)) {
        painter->drawImage(cell.rect.topLeft(), *kept);
        return;
    }
    // Drawn as the view draws a cell: on the viewport's background, the row's panel, then
    // the cell, with a painter set up as the view's.
    QImage image(cell.rect.size(), target->format());
    image.fill(*background);
    {
        QPainter p(&image);
        p.setRenderHints(painter->renderHints());
        p.setPen(painter->pen());
        p.setBrush(painter->brush());
        p.setFont(painter->font());
        p.setLayoutDirection(painter->layoutDirection());
        QStyleOptionViewItem row = option;
        row.rect.moveTo(0, 0);
        view->style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &row, &p, view);
        QStyledItemDelegate::paint(&p, row, index);
    }
    painter->drawImage(cell.rect.topLeft(), image);
    m_kept.insert(key, new QImage(image), image.sizeInBytes());
}
