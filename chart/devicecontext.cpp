#include "devicecontext.h"

#include <QFontMetrics>
#include <algorithm>

namespace chart {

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
    base_ = p_.worldTransform();
}

DeviceContext::~DeviceContext() = default;

void DeviceContext::SelectPen(const QPen& pen)
{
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

void DeviceContext::LineTo(int x, int y)
{
    if (pen_.style() != Qt::NoPen && (x != cx_ || y != cy_)) p_.drawLine(cx_, cy_, x, y);
    cx_ = x;
    cy_ = y;
}

void DeviceContext::Rectangle(int l, int t, int r, int b)
{
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    if (r == l || b == t) return;
    if (brush_.style() != Qt::NoBrush) p_.fillRect(QRect(l, t, r - l, b - t), brush_);
    if (pen_.style() != Qt::NoPen) {
        p_.setBrush(Qt::NoBrush);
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
    if ((align_ & TaCenter) == TaCenter)
        left = x - w / 2;
    else if (align_ & TaRight)
        left = x - w;
    const int top = (align_ & TaBottom) ? y - (fm.ascent() + fm.descent()) : y;
    if (!transparent_) p_.fillRect(QRect(left, top, w, fm.ascent() + fm.descent()), Qt::white);
    const QPen keep = p_.pen();
    p_.setPen(QPen(Qt::black));
    p_.drawText(QPoint(left, top + fm.ascent()), text);
    p_.setPen(keep);
}

void DeviceContext::SetViewportOrg(int x, int y)
{
    QTransform t = base_;
    t.translate(x, y);
    p_.setWorldTransform(t);
}

void DeviceContext::IntersectClipRect(int l, int t, int r, int b)
{
    if (r < l) std::swap(l, r);
    if (b < t) std::swap(t, b);
    p_.setClipRect(QRect(l, t, r - l, b - t), p_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

}  // namespace chart
