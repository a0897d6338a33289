// SPDX-License-Identifier: GPL-3.0-or-later
#include "valuelabel.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QStyle>
#include <QStyleOption>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Filled glyphs kept at most, the least used going first, about 16 KiB each, 2 MiB in all:
// the digits at the places a changing reading puts them (each of its widths centres them
// elsewhere) fit. They are kept in the window's own premultiplied format, so that copying
// one is Qt's fast blend; kept as alpha alone they took a quarter of the memory but twice
// the work per reading.
constexpr qsizetype kMaxFilled = 128;

// What the text drawing asks to have filled: the glyphs' outlines, where, and with what.
struct OutlineFill {
    QPainterPath outline;
    QPointF at;
    QBrush brush;
    bool antialiased = false;
    QRectF clip; // empty: none
};

// A paint engine that fills nothing and keeps the outlines a text drawing hands it. Qt's
// generic text path turns each run of glyphs into one outline, fetched from the font
// engine at once, just as the raster engine fetches the outlines it fills itself.
class OutlineRecorder final : public QPaintEngine {
public:
    OutlineRecorder() : QPaintEngine(QPaintEngine::AllFeatures) { }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // Before it fetches the outlines, the raster engine measures the first and the
        // last glyph, to skip glyphs outside the paint. The font's hinting carries
        // something of such measurements into the outlines that follow, so they come
        // first here too.
        const QRawFont font = QRawFont::fromFont(item.font());
        const QList<quint32> glyphs = font.glyphIndexesForString(item.text());
        if (!glyphs.isEmpty()) {
            font.boundingRect(glyphs.front());
            font.boundingRect(glyphs.back());
        }
        m_clip = painter()->hasClipping() ? painter()->clipBoundingRect() : QRectF();
        QPaintEngine::drawTextItem(p, item);
    }
    void drawPath(const QPainterPath &path) override
    {
        const QPainter *p = painter();
        fills.push_back({path, p->transform().map(QPointF(0, 0)), p->brush(),
            p->testRenderHint(QPainter::Antialiasing), m_clip});
    }
    // Anything but glyph outlines (an underline, a dithered disabled text): the label
    // draws itself as a QLabel does.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { other = true; }
    void drawRects(const QRectF *, int) override { other = true; }
    void drawLines(const QLineF *, int) override { other = true; }
    void drawEllipse(const QRectF &) override { other = true; }
    void drawPoints(const QPointF *, int) override { other = true; }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { other = true; }
    void drawImage(
        const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
    {
        other = true;
    }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override
    {
        other = true;
    }

    std::vector<OutlineFill> fills;
    bool other = false;

private:
    QRectF m_clip;
};

// A device with the label's metrics, so that fonts resolve for it as for the label.
class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(const QWidget *like) : m_like(like) { }
    QPaintEngine *paintEngine() const override { return &engine; }
    mutable OutlineRecorder engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_like->width();
        case PdmHeight:
            return m_like->height();
        case PdmWidthMM:
            return m_like->widthMM();
        case PdmHeightMM:
            return m_like->heightMM();
        case PdmNumColors:
            return m_like->colorCount();
        case PdmDepth:
            return m_like->depth();
        case PdmDpiX:
            return m_like->logicalDpiX();
        case PdmDpiY:
            return m_like->logicalDpiY();
        case PdmPhysicalDpiX:
            return m_like->physicalDpiX();
        case PdmPhysicalDpiY:
            return m_like->physicalDpiY();
        case PdmDevicePixelRatio:
            return int(m_like->devicePixelRatio());
        case PdmDevicePixelRatioScaled:
            return int(m_like->devicePixelRatioF() * devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QWidget *m_like;
};

// Where one glyph's outline lies among the elements of the text drawing's outline (or, where
// glyphs reach into each other, a few glyphs'): the outline cut between glyphs.
struct GlyphSpan {
    int first = 0;
    int end = 0;
};

std::vector<GlyphSpan> glyphSpans(const QPainterPath &path)
{
    struct Contour {
        int first = 0;
        int end = 0;
        qreal left = 0;
        qreal right = 0;
    };
    // The contours of one glyph follow each other and overlap in x; a gap lies between
    // glyphs.
    std::vector<Contour> contours;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() || contours.empty())
            contours.push_back({i, i, e.x, e.x});
        Contour &c = contours.back();
        c.end = i + 1;
        c.left = std::min(c.left, e.x);
        c.right = std::max(c.right, e.x);
    }
    std::vector<GlyphSpan> spans;
    std::size_t k = 0;
    while (k < contours.size()) {
        std::size_t j = k + 1;
        qreal right = contours[k].right;
        while (j < contours.size() && contours[j].left <= right + 2) {
            right = std::max(right, contours[j].right);
            ++j;
        }
        spans.push_back({contours[k].first, contours[j - 1].end});
        k = j;
    }
    return spans;
}

// A glyph's outline as it is filled on the label, its points exactly as the text drawing
// computes them: each point plus the item's place.
QPainterPath glyphOutline(const OutlineFill &fill, GlyphSpan span)
{
    const QPainterPath &path = fill.outline;
    QPainterPath outline;
    outline.setFillRule(path.fillRule());
    const auto at = [&](int i) {
        const QPainterPath::Element e = path.elementAt(i);
        return QPointF(e.x + fill.at.x(), e.y + fill.at.y());
    };
    for (int i = span.first; i < span.end; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            outline.moveTo(at(i));
        } else if (e.isLineTo()) {
            outline.lineTo(at(i));
        } else if (e.isCurveTo()) {
            outline.cubicTo(at(i), at(i + 1), at(i + 2));
            i += 2;
        }
    }
    return outline;
}

// Everything that decides a filled glyph's pixels, byte for byte: the points its outline is
// built from where they are filled, how they reach the device, the brush.
QByteArray glyphKey(const OutlineFill &fill, GlyphSpan span, QPoint toDevice)
{
    const qint32 tail[5] = {toDevice.x(), toDevice.y(), qint32(fill.brush.color().rgba()),
        qint32(fill.antialiased), qint32(fill.outline.fillRule())};
    constexpr qsizetype pointBytes = 1 + 2 * sizeof(double);
    QByteArray key(
        qsizetype(span.end - span.first) * pointBytes + qsizetype(sizeof tail), Qt::Uninitialized);
    char *out = key.data();
    for (int i = span.first; i < span.end; ++i) {
        const QPainterPath::Element e = fill.outline.elementAt(i);
        const double x = e.x + fill.at.x();
        const double y = e.y + fill.at.y();
        *out++ = char(e.type);
        std::memcpy(out, &x, sizeof x);
        std::memcpy(out + sizeof x, &y, sizeof y);
        out += 2 * sizeof(double);
    }
    std::memcpy(out, tail, sizeof tail);
    return key;
}

} // namespace

ValueLabel::ValueLabel(QWidget *parent) : QLabel(parent), m_filled(kMaxFilled) { }

const ValueLabel::Filled &ValueLabel::filled(const QByteArray &key,
    const std::function<QPainterPath()> &buildOutline, QPoint toDevice, const QBrush &brush,
    bool antialiased)
{
    if (const Filled *found = m_filled.object(key))
        return *found;
    const QPainterPath outline = buildOutline();
    // Filled at the very device coordinates the label's own drawing fills it at, through
    // the same transformation: rounding, curve flattening and coverage all come out the
    // same, pixel for pixel. Then the glyph's pixels are cut out.
    const QRect onDevice
        = outline.boundingRect().toAlignedRect().translated(toDevice).adjusted(-1, -1, 1, 1);
    QImage scratch(
        onDevice.right() + 1, onDevice.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(onDevice, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setTransform(QTransform::fromTranslate(toDevice.x(), toDevice.y()));
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.fillPath(outline, brush);
    painter.end();
    auto *f = new Filled{scratch.copy(onDevice), onDevice.topLeft() - toDevice};
    m_filled.insert(key, f); // each costs one: it stays until later glyphs push it out
    return *f;
}

void ValueLabel::paintEvent(QPaintEvent *event)
{
    // Only a plain left-to-right text filling the whole label is drawn from kept glyphs.
    if (margin() != 0 || indent() > 0 || frameWidth() != 0 || textFormat() == Qt::RichText
        || text().isRightToLeft()) {
        QLabel::paintEvent(event);
        return;
    }
    // The text drawn as QLabel draws it, onto the recorder.
    RecordingDevice device(this);
    {
        QPainter recording(&device);
        recording.setFont(font());
        QStyleOption option;
        option.initFrom(this);
        recording.setPen(option.palette.color(foregroundRole()));
        style()->drawItemText(&recording, contentsRect(),
            int(QStyle::visualAlignment(Qt::LeftToRight, alignment())) | Qt::TextForceLeftToRight,
            option.palette, isEnabled(), text(), foregroundRole());
    }
    if (!device.engine.other) {
        QPainter painter(this);
        const QTransform toDevice = painter.deviceTransform();
        const QPoint shift(int(toDevice.dx()), int(toDevice.dy()));
        if (toDevice.type() <= QTransform::TxTranslate
            && shift == QPointF(toDevice.dx(), toDevice.dy())) {
            for (const OutlineFill &fill : device.engine.fills) {
                painter.save();
                if (!fill.clip.isEmpty())
                    painter.setClipRect(fill.clip, Qt::IntersectClip);
                for (const GlyphSpan &span : glyphSpans(fill.outline)) {
                    const Filled &f = filled(
                        glyphKey(fill, span, shift), [&] { return glyphOutline(fill, span); },
                        shift, fill.brush, fill.antialiased);
                    painter.drawImage(f.offset, f.image);
                }
                painter.restore();
            }
            return;
        }
    }
    QLabel::paintEvent(event);
}

void ValueLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        m_filled.clear();
}
