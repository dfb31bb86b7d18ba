#include "libs/tiphook/bubble.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace tiphook {

namespace {

constexpr int kNoLimit = 32767;
constexpr int kWrapFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

}  // namespace

BubbleLayout layoutBubble(const QString& text, const QFont& font, QPoint click, const QRect& screen)
{
    const QFontMetrics fm(font);
    const int oneLine = fm.boundingRect(QRect(0, 0, kNoLimit, kNoLimit), Qt::AlignLeft | Qt::AlignTop, text).width();
    BubbleLayout l;
    l.lineWidth = std::min(oneLine / 3, screen.width());
    const QRect wrapped = fm.boundingRect(QRect(0, 0, l.lineWidth, kNoLimit), kWrapFlags, text);
    const int w = wrapped.width();
    const int h = wrapped.height();
    const int marginX = w / 4;
    const int marginY = h / 4;
    const int width = 6 * marginX;
    const int height = 6 * marginY;

    // Above and to the left, so that the click point touches the bubble's
    // lower right corner; to the right of or below the point where the
    // screen ends.
    const bool toRight = click.x() - width < screen.left();
    const bool below = click.y() - height < screen.top();
    const int left = toRight ? click.x() + 1 : click.x() - width;
    const int top = below ? click.y() + 1 : click.y() - height;
    l.helpRect = QRect(left, top, width, height);
    l.tip = click;

    // The tail starts inside the ellipse near its edge, on the side that
    // faces the click point: at 82 % and 87 % towards that side, 13 % and
    // 18 % on the other.
    const int innerX = toRight ? 18 : 82;
    const int outerX = toRight ? 13 : 87;
    const int innerY = below ? 18 : 82;
    const int outerY = below ? 13 : 87;
    l.base1 = QPoint(left + width * innerX / 100, top + height * outerY / 100);
    l.base2 = QPoint(left + width * outerX / 100, top + height * innerY / 100);

    // The text keeps the width it was measured at, so it wraps as measured,
    // centred in the bubble.
    const int textWidth = std::max(w, l.lineWidth);
    l.textRect = QRect(left + (width - textWidth) / 2, top + (height - h) / 2, textWidth, h);
    return l;
}

Bubble::Bubble(const BubbleLayout& layout, const QString& text, QColor textColor, QColor fill, const QFont& font)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput),
      layout_(layout),
      text_(text),
      textColor_(textColor),
      fill_(fill)
{
    setObjectName(QStringLiteral("TIPHOOK bubble"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFont(font);
    setProperty("helpRect", layout.helpRect);
    setProperty("text", text);
    setGeometry(layout.helpRect.united(QRect(layout.tip, QSize(1, 1))));
}

void Bubble::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-geometry().topLeft());  // draw in screen coordinates
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fill_);
    p.drawPolygon(QPolygon({layout_.tip, layout_.base1, layout_.base2}));
    // Inside the rectangle, outline included.
    p.drawEllipse(QRectF(layout_.helpRect).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(textColor_);
    p.setBrush(Qt::NoBrush);
    p.drawText(layout_.textRect, kWrapFlags, text_);
}

}  // namespace tiphook
