/*
 * Draws lines, shapes and text with classic device-context semantics on top of a QPainter. On a
 * suitable 32-bit image, opaque lines up to 8 units wide are written straight into the pixel
 * memory; other lines are collected and drawn in batches by flush(). Because collected output
 * depends on the current pen, transform and clip, the methods that change one of these flush
 * first, as do those that draw shapes or text. The device offset and clip bounds used for direct
 * writing are kept in step with the painter's own.
 */
#include "chart/core/devicecontext.h"

#include <QFontMetrics>
#include <QImage>
#include <QPolygon>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace elvano::chart {

// The style counts only at width 1: a dashed pen of width 3 comes out solid. Widths below 1 are
// raised to 1, and an unlisted style gives a solid line.
QPen makePen(int style, int width, QColor colour)
{
    if (width < 1) width = 1;
    QPen pen(colour);
    pen.setWidth(width);
    if (width == 1) {
        // One-unit lines leave out their end point, as the classic
        // primitives do.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        switch (style) {
        case PsDash: pen.setStyle(Qt::DashLine); break;
        case PsDot: pen.setStyle(Qt::DotLine); break;
        case PsDashDot: pen.setStyle(Qt::DashDotLine); break;
        case PsDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
        default: pen.setStyle(Qt::SolidLine); break;
        }
    } else {
        pen.setStyle(Qt::SolidLine);
        // Round ends as the classic wide pens have; the joins of a run of
        // connected lines are bevelled, which differs from round joins by
        // less than a unit at these widths and is much faster to draw.
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::BevelJoin);
    }
    return pen;
}

DeviceContext::DeviceContext(QPainter& painter) : p_(painter), pen_(makePen(PsSolid, 1, Qt::black)), brush_(Qt::white)
{
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setRenderHint(QPainter::TextAntialiasing, true);
    p_.setPen(pen_);
    p_.setBrush(brush_);
    font_ = p_.font();
    // Kept as the origin from which SetViewportOrg starts each time.
    base_ = p_.worldTransform();
    // Pixels of a 32-bit image are written directly when nothing but a
    // translation lies between the coordinates and the pixels.
    QPaintDevice* dev = p_.device();
    if (dev && dev->devType() == QInternal::Image && !p_.hasClipping() && base_.type() <= QTransform::TxTranslate) {
        auto* img = static_cast<QImage*>(dev);
        // An opaque colour has the same 32-bit value in all three formats, so plot() needs no
        // conversion.
        if (img->format() == QImage::Format_RGB32 || img->format() == QImage::Format_ARGB32 ||
            img->format() == QImage::Format_ARGB32_Premultiplied) {
            image_ = img;
            bits_ = img->bits();
            stride_ = img->bytesPerLine();
            clip_ = img->rect();
            setClipBounds();
            ox_ = static_cast<int>(base_.dx());
            oy_ = static_cast<int>(base_.dy());
        }
    }
}

// Right and bottom are exclusive, computed from the width because QRect::right() is one less. A
// 1600 x 1200 image gives 0, 0, 1600, 1200; an empty clip gives equal bounds, which reject every
// pixel.
void DeviceContext::setClipBounds()
{
    clipL_ = clip_.left();
    clipT_ = clip_.top();
    clipR_ = clip_.left() + clip_.width();
    clipB_ = clip_.top() + clip_.height();
}

// Draws what is still collected, so the painter must be active until then if anything is pending.
DeviceContext::~DeviceContext() { flush(); }

// At most one of the two lists holds anything: starting a polyline flushes the pixels, and
// collecting pixels flushes the polyline. The pixels take the pen's colour but a solid one-unit
// pen, since their dash pattern has already been applied.
void DeviceContext::flush()
{
    if (!pendingPixels_.isEmpty()) {
        QPen dotPen(pen_.color());
        dotPen.setWidth(1);
        dotPen.setCapStyle(Qt::SquareCap);
        p_.setPen(dotPen);
        p_.drawPoints(pendingPixels_);
        p_.setPen(pen_);
        pendingPixels_.clear();
    }
    if (!pendingPolyline_.isEmpty()) {
        p_.drawPolyline(pendingPolyline_);
        pendingPolyline_.clear();
    }
}

void DeviceContext::SelectPen(const QPen& pen)
{
    // Selecting an equal pen again keeps both the batch and the position in the dash pattern.
    if (pen == pen_) return;
    // Has to come before pen_ changes, because flush() draws with pen_.
    flush();
    styleStep_ = 0;
    pen_ = pen;
    penRgb_ = pen_.color().rgba();
    penOpaque_ = pen_.color().alpha() == 255;
    p_.setPen(pen_);
}

void DeviceContext::SelectBrush(const QBrush& brush)
{
    flush();
    brush_ = brush;
    p_.setBrush(brush_);
}

void DeviceContext::SelectFont(const QFont& font)
{
    flush();
    font_ = font;
    p_.setFont(font_);
}

void DeviceContext::MoveTo(int x, int y)
{
    // A move starts the style pattern of the pen afresh; connected lines
    // continue it.
    styleStep_ = 0;
    // No flush is needed: LineTo compares the new position with the last collected point and
    // starts another polyline if they differ.
    cx_ = x;
    cy_ = y;
}

namespace {

// On/off run lengths of the one-unit styled pens.
const std::vector<int>& stylePattern(Qt::PenStyle style)
{
    // Entries alternate between on and off, beginning with on. The empty list has period 0, which
    // pixelLine takes as a solid line.
    static const std::vector<int> solid;
    static const std::vector<int> dash{18, 6};
    static const std::vector<int> dot{3, 3};
    static const std::vector<int> dashDot{9, 6, 3, 6};
    static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case Qt::DashLine: return dash;
    case Qt::DotLine: return dot;
    case Qt::DashDotLine: return dashDot;
    case Qt::DashDotDotLine: return dashDotDot;
    default: return solid;
    }
}

}  // namespace

// Chooses among three routes: single pixels for thin pens, direct wide lines on an image, and
// otherwise a collected polyline. The first two need a transform that at most translates, so that
// one unit is one pixel. A line of zero length draws nothing.
void DeviceContext::LineTo(int x, int y)
{
    if (pen_.style() != Qt::NoPen && (x != cx_ || y != cy_)) {
        const bool pixels = p_.worldTransform().type() <= QTransform::TxTranslate;
        if (pixels && pen_.width() <= 1) {
            pixelLine(cx_, cy_, x, y);
        } else if (pixels && direct() && pen_.width() <= 8) {
            wideLine(cx_, cy_, x, y);
        } else {
            // Connected lines extend the same polyline, so the painter joins them; a gap draws the
            // old one first.
            if (pendingPolyline_.isEmpty() || pendingPolyline_.last() != QPoint(cx_, cy_)) {
                flush();
                pendingPolyline_.append(QPoint(cx_, cy_));
            }
            pendingPolyline_.append(QPoint(x, y));
        }
    }
    cx_ = x;
    cy_ = y;
}

// plot() overwrites instead of blending, so a translucent pen must go through the painter.
bool DeviceContext::direct() const { return image_ != nullptr && penOpaque_; }

inline void DeviceContext::plot(int x, int y, QRgb rgb)
{
    // x, y in logical units; the device is a 32-bit image and the world
    // transform only translates.
    const int dx = x + ox_, dy = y + oy_;
    // This test also guards the memory access: the clip starts as the image rectangle and is only
    // ever intersected, so a pixel that passes lies inside the image.
    if (dx < clipL_ || dx >= clipR_ || dy < clipT_ || dy >= clipB_) return;
    // The stride counts bytes, so the row is found before the cast to 32-bit pixels.
    reinterpret_cast<QRgb*>(bits_ + static_cast<std::ptrdiff_t>(dy) * stride_)[dx] = rgb;
}

// From (0, 0) to (4, 2) there are max(4, 2) = 4 steps, setting (0, 0), (1, 0), (2, 1) and (3, 1).
// The end (4, 2) is left to the next connected line, so no pixel is drawn twice at the joint.
void DeviceContext::pixelLine(int x0, int y0, int x1, int y1)
{
    // One-unit lines on a pixel device: every pixel from the start up to,
    // not including, the end point, the style pattern running on from the
    // previous line of the same pen.
    const std::vector<int>& pattern = stylePattern(pen_.style());
    int period = 0;
    for (int n : pattern) period += n;
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const int steps = std::max(dx, dy);
    const bool fast = direct();
    const QRgb rgb = penRgb_;
    if (!fast && !pendingPolyline_.isEmpty()) flush();
    int err = (dx > dy ? dx : -dy) / 2;
    int x = x0, y = y0;
    for (int i = 0; i < steps; ++i) {
        bool on = true;
        if (period > 0) {
            // Finds the run that contains the current step. For the dash pattern 18, 6 step 20
            // lies 2 into the second run and is off; step 24 wraps to 0 and is on again.
            int pos = static_cast<int>(styleStep_ % period);
            for (std::size_t k = 0; k < pattern.size(); ++k) {
                if (pos < pattern[k]) {
                    on = (k % 2) == 0;
                    break;
                }
                pos -= pattern[k];
            }
            ++styleStep_;
        }
        if (on) {
            if (fast)
                plot(x, y, rgb);
            else
                pendingPixels_.append(QPoint(x, y));
        }
        // Both tests need the error from before this step, as the first one changes err.
        const int e2 = err;
        if (e2 > -dx) {
            err -= dy;
            x += sx;
        }
        if (e2 < dy) {
            err += dx;
            y += sy;
        }
    }
}

void DeviceContext::wideLine(int x0, int y0, int x1, int y1)
{
    // A line of a wide pen on an image: across every pixel of the centre
    // line a run of pen-width pixels, and round ends (a disc of the pen's
    // width at both end points), as a wide pen with round caps covers it.
    const int w = pen_.width();
    // Integer division towards zero makes the run exactly w pixels: width 3 gives -1 to 1, width 4
    // gives -1 to 2.
    const int lo = -(w - 1) / 2, hi = w / 2;
    const QRgb rgb = penRgb_;
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int steps = std::max(dx, dy);
    auto disc = [&](int cx, int cy) {
        const double r2 = (w / 2.0) * (w / 2.0);
        // For even widths the centre lies between two pixels. At width 4 it is 0.5, so a corner is
        // 1.5 away both ways, and 4.5 > 4 leaves it out.
        const double mid = (hi + lo) / 2.0;
        for (int oy = lo; oy <= hi; ++oy)
            for (int ox = lo; ox <= hi; ++ox) {
                const double ex = ox - mid, ey = oy - mid;
                if (ex * ex + ey * ey <= r2) plot(cx + ox, cy + oy, rgb);
            }
    };
    disc(x0, y0);
    int err = (dx > dy ? dx : -dy) / 2;
    int x = x0, y = y0;
    // Unlike pixelLine this includes the end point. Pixels covered again by the discs do no harm,
    // since the colour is opaque.
    for (int i = 0; i <= steps; ++i) {
        for (int o = lo; o <= hi; ++o) {
            if (xMajor)
                plot(x, y + o, rgb);
            else
                plot(x + o, y, rgb);
        }
        const int e2 = err;
        if (e2 > -dx) {
            err -= dy;
            x += sx;
        }
        if (e2 < dy) {
            err += dx;
            y += sy;
        }
    }
    disc(x1, y1);
}

// Right and bottom are exclusive, and swapped corners are put in order. (10, 10, 20, 15) covers
// columns 10 to 19 and rows 10 to 14; drawRect gets one less each way because its outline adds a
// unit.
void DeviceContext::Rectangle(int l, int t, int r, int b)
{
    flush();
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    if (r == l || b == t) return;
    if (pen_.width() > 1 && spriteFits(r - l, b - t)) {
        shape(false, l, t, r, b);
        return;
    }
    if (brush_.style() != Qt::NoBrush) p_.fillRect(QRect(l, t, r - l, b - t), brush_);
    if (pen_.style() != Qt::NoPen) {
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(QRect(l, t, r - l - 1, b - t - 1));
        p_.setBrush(brush_);
    }
}

void DeviceContext::Ellipse(int l, int t, int r, int b)
{
    flush();
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    if (r == l || b == t) return;
    // Here small shapes use the sprite at any pen width, while Rectangle does so only for wide
    // pens.
    if (spriteFits(r - l, b - t)) {
        shape(true, l, t, r, b);
        return;
    }
    p_.drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
}

bool DeviceContext::spriteFits(int w, int h) const
{
    return image_ != nullptr && w <= 64 && h <= 64 && p_.worldTransform().type() <= QTransform::TxTranslate;
}

void DeviceContext::shape(bool ellipse, int l, int t, int r, int b)
{
    // Markers repeat the same small shape many times: it is drawn once into
    // a transparent image with the same painter calls and then copied.
    const int w = r - l, h = b - t;
    // The margin leaves room for the part of the outline outside the shape. A shape 10 wide with
    // pen width 2 gets m = 3 and an image 16 wide, drawn 3 to the left of l.
    const int m = pen_.width() + 1;
    for (const Sprite& sp : sprites_) {
        // Size, pen and brush all belong to the key, so a change of colour makes a new sprite.
        if (sp.ellipse == ellipse && sp.w == w && sp.h == h && sp.pen == pen_ && sp.brush == brush_) {
            p_.drawImage(QPoint(l - m, t - m), sp.image);
            return;
        }
    }
    Sprite sp{ellipse, w, h, pen_, brush_, QImage(w + 2 * m, h + 2 * m, QImage::Format_ARGB32_Premultiplied)};
    sp.image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // sprite is copied and drawn.
        QPainter sprite(&sp.image);
        sprite.setRenderHint(QPainter::Antialiasing, false);
        sprite.setPen(pen_);
        sprite.setBrush(brush_);
        if (ellipse) {
            sprite.drawEllipse(QRect(m, m, w - 1, h - 1));
        } else {
            if (brush_.style() != Qt::NoBrush) sprite.fillRect(QRect(m, m, w, h), brush_);
            if (pen_.style() != Qt::NoPen) {
                sprite.setBrush(Qt::NoBrush);
                sprite.drawRect(QRect(m, m, w - 1, h - 1));
            }
        }
    }
    // At most 32 sprites are kept; the one stored first makes room.
    if (sprites_.size() >= 32) sprites_.erase(sprites_.begin());
    sprites_.push_back(sp);
    p_.drawImage(QPoint(l - m, t - m), sprites_.back().image);
}

void DeviceContext::SetPixel(int x, int y, QColor colour)
{
    flush();
    // A translucent colour goes through fillRect, which blends it.
    if (image_ && colour.alpha() == 255 && p_.worldTransform().type() <= QTransform::TxTranslate)
        plot(x, y, colour.rgba());
    else
        p_.fillRect(QRect(x, y, 1, 1), colour);
}

int DeviceContext::textHeight() const
{
    QFontMetrics fm(font_, p_.device());
    return fm.ascent() + fm.descent();
}

int DeviceContext::textWidth(const QString& text) const
{
    QFontMetrics fm(font_, p_.device());
    return fm.horizontalAdvance(text);
}

void DeviceContext::TextOut(int x, int y, const QString& text)
{
    flush();
    QFontMetrics fm(font_, p_.device());
    const int w = fm.horizontalAdvance(text);
    int left = x;
    // Compared as a whole and before TaRight, so centred text is not caught by the simpler test
    // below. At x = 100 a text 41 wide starts at 80.
    if ((align_ & TaCenter) == TaCenter)
        left = x - w / 2;
    else if (align_ & TaRight)
        left = x - w;
    // y is the top or the bottom of the text; drawText wants the baseline, so the ascent is added
    // below.
    const int top = (align_ & TaBottom) ? y - (fm.ascent() + fm.descent()) : y;
    if (!transparent_) p_.fillRect(QRect(left, top, w, fm.ascent() + fm.descent()), Qt::white);
    // The black text pen is temporary, so lines drawn afterwards keep their own.
    const QPen keep = p_.pen();
    p_.setPen(QPen(Qt::black));
    p_.drawText(QPoint(left, top + fm.ascent()), text);
    p_.setPen(keep);
}

void DeviceContext::SetViewportOrg(int x, int y)
{
    flush();
    // Starting from base_ makes origins replace each other: (10, 0) followed by (20, 0) gives 20,
    // not 30.
    QTransform t = base_;
    t.translate(x, y);
    p_.setWorldTransform(t);
    // plot() bypasses the painter's transform, so its offsets must follow here.
    ox_ = static_cast<int>(t.dx());
    oy_ = static_cast<int>(t.dy());
}

void DeviceContext::IntersectClipRect(int l, int t, int r, int b)
{
    flush();
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    // The first clip replaces because there is none to intersect with yet; later ones can only
    // narrow it.
    p_.setClipRect(QRect(l, t, r - l, b - t), p_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // clip_ is in device pixels, hence the offset. With offset (10, 10) the rectangle (0, 0, 100,
    // 50) gives exclusive bounds 110 and 60.
    clip_ &= QRect(l + ox_, t + oy_, r - l, b - t);
    setClipBounds();
}

}  // namespace elvano::chart
