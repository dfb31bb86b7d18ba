/*
 * Wraps a QPainter in drawing calls that work with a selected pen, brush and font and a current
 * position. MoveTo and LineTo share that position, so a curve is one MoveTo followed by a LineTo
 * per point. Thin lines are set pixel by pixel by this code itself, while wide or scaled lines go
 * to the painter. Rectangles and ellipses leave out their right and bottom edge, and clip and
 * origin calls act on the painter directly.
 */
#include "devicecontext.h"

#include <QFontMetrics>
#include <QPolygon>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace chart {

QPen makePen(int style, int width, QColor colour)
{
    // Widths of zero or less become 1, so such a pen also keeps its dash style.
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
        // The style argument is ignored for wider pens, which come out solid.
        pen.setStyle(Qt::SolidLine);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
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
    // The transform found here is the fixed base for SetViewportOrg.
    base_ = p_.worldTransform();
}

DeviceContext::~DeviceContext() = default;

void DeviceContext::SelectPen(const QPen& pen)
{
    // Selecting an equal pen keeps the pattern position, so dashes run on across segments; a
    // different pen starts the pattern afresh.
    if (pen != pen_) styleStep_ = 0;
    pen_ = pen;
    p_.setPen(pen_);
}

void DeviceContext::SelectBrush(const QBrush& brush)
{
    brush_ = brush;
    p_.setBrush(brush_);
}

void DeviceContext::SelectFont(const QFont& font)
{
    font_ = font;
    p_.setFont(font_);
}

void DeviceContext::MoveTo(int x, int y)
{
    cx_ = x;
    cy_ = y;
}

namespace {

// On/off run lengths of the one-unit styled pens.
const std::vector<int>& stylePattern(Qt::PenStyle style)
{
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

void DeviceContext::LineTo(int x, int y)
{
    if (pen_.style() != Qt::NoPen && (x != cx_ || y != cy_)) {
        // Counting pixels only works while one unit is one device pixel, so any scaling or
        // rotation goes to drawLine.
        if (pen_.width() <= 1 && p_.worldTransform().type() <= QTransform::TxTranslate)
            pixelLine(cx_, cy_, x, y);
        else
            p_.drawLine(cx_, cy_, x, y);
    }
    // The position moves on even when nothing was drawn, for example with a NoPen pen.
    cx_ = x;
    cy_ = y;
}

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
    QPolygon pts;
    pts.reserve(steps);
    // Integer error stepping along the longer axis. From (0,0) to (4,2) err starts at 2 and the
    // points are (0,0), (1,0), (2,1) and (3,1).
    int err = (dx > dy ? dx : -dy) / 2;
    int x = x0, y = y0;
    for (int i = 0; i < steps; ++i) {
        bool on = true;
        if (period > 0) {
            // With 9, 6, 3, 6 the period is 24; step 16 leaves 1 after taking off 9 and 6, which
            // falls in entry 2, so the pixel is drawn.
            int pos = styleStep_ % period;
            for (std::size_t k = 0; k < pattern.size(); ++k) {
                if (pos < pattern[k]) {
                    on = (k % 2) == 0;
                    break;
                }
                pos -= pattern[k];
            }
            ++styleStep_;
        }
        if (on) pts.append(QPoint(x, y));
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
    if (pts.isEmpty()) return;
    // A solid pen is used because the gaps are already left out of pts; the selected pen must be
    // put back for later shapes.
    QPen dotPen(pen_.color());
    dotPen.setWidth(1);
    dotPen.setCapStyle(Qt::SquareCap);
    p_.setPen(dotPen);
    p_.drawPoints(pts);
    p_.setPen(pen_);
}

void DeviceContext::Rectangle(int l, int t, int r, int b)
{
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    if (r == l || b == t) return;
    if (brush_.style() != Qt::NoBrush) p_.fillRect(QRect(l, t, r - l, b - t), brush_);
    if (pen_.style() != Qt::NoPen) {
        p_.setBrush(Qt::NoBrush);
        // With l = 0 and r = 10 the fill covers 0 to 9, and the width of 9 puts the outline's
        // right side on 9 too.
        p_.drawRect(QRect(l, t, r - l - 1, b - t - 1));
        p_.setBrush(brush_);
    }
}

void DeviceContext::Ellipse(int l, int t, int r, int b)
{
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    if (r == l || b == t) return;
    p_.drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
}

void DeviceContext::SetPixel(int x, int y, QColor colour)
{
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
    QFontMetrics fm(font_, p_.device());
    const int w = fm.horizontalAdvance(text);
    int left = x;
    // TaCenter is compared as a whole mask and before TaRight, so bits the two may share cannot
    // turn centred text into right-aligned text.
    if ((align_ & TaCenter) == TaCenter)
        left = x - w / 2;
    else if (align_ & TaRight)
        left = x - w;
    const int top = (align_ & TaBottom) ? y - (fm.ascent() + fm.descent()) : y;
    if (!transparent_) p_.fillRect(QRect(left, top, w, fm.ascent() + fm.descent()), Qt::white);
    const QPen keep = p_.pen();
    p_.setPen(QPen(Qt::black));
    // drawText expects the baseline. With y = 100, ascent 12, descent 3 and TaBottom, top is 85
    // and the baseline 97.
    p_.drawText(QPoint(left, top + fm.ascent()), text);
    p_.setPen(keep);
}

void DeviceContext::SetViewportOrg(int x, int y)
{
    // Starting from base_ makes each origin replace the last: (10,10) and then (30,20) gives
    // (30,20), not (40,30).
    QTransform t = base_;
    t.translate(x, y);
    p_.setWorldTransform(t);
}

void DeviceContext::IntersectClipRect(int l, int t, int r, int b)
{
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    // The first clip has nothing to intersect with and is set outright; later ones can only narrow
    // it. The rectangle is read in the current origin's coordinates.
    p_.setClipRect(QRect(l, t, r - l, b - t), p_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

}  // namespace chart
