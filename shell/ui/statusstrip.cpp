/*
 * Draws the band along the frame's bottom from a prepared pixmap and puts two texts over it.
 * rebuild composes the pixmap when the width changes; the setters store a text and ask for a
 * repaint, so paintEvent does all the drawing on the widget.
 */
#include "shell/ui/statusstrip.h"

#include <QFontDatabase>
#include <QPainter>

#include "platform/core/bitmaps.h"

namespace elvano::shell::ui {

StatusStrip::StatusStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statusStrip"));
    // Qt does not clear the background first, so the band pixmap has to cover it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StatusStrip::setText(const QString& text)
{
    text_ = text;
    readout_.clear();
    update();
}

void StatusStrip::setReadout(const QString& text)
{
    readout_ = text;
    update();
}

void StatusStrip::resizeEvent(QResizeEvent*) { rebuild(); }

void StatusStrip::rebuild()
{
    // Columns 0..4 of the band bitmap at the left end, the 20 columns from
    // column 6 stretched over the middle, the 5 columns from column 59 at the
    // right end, and the divider at x = 40, 100 and 200.
    const int w = std::max(width(), 10);
    // The minimum of 10 leaves room for both 5-pixel ends; at 300 the middle is 290 wide.
    strip_ = QPixmap(w, 20);
    strip_.fill(QColor(0xC0, 0xC0, 0xC0));
    const QPixmap band = platform::bitmap(100);
    const QPixmap divider = platform::bitmap(101);
    QPainter p(&strip_);
    p.drawPixmap(0, 0, band, 0, 0, 5, 20);
    p.drawPixmap(QRect(5, 0, w - 10, 20), band, QRect(6, 0, 20, 20));
    p.drawPixmap(w - 5, 0, band, 59, 0, 5, 20);
    for (int x : {40, 100, 200}) p.drawPixmap(x, 0, divider);
}

void StatusStrip::paintEvent(QPaintEvent*)
{
    if (strip_.width() != width()) rebuild();
    QPainter p(this);
    p.drawPixmap(0, 0, strip_);
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    p.setFont(font);
    const QFontMetrics fm(font);
    const auto draw = [&](int x, const QString& text) {
        if (text.isEmpty()) return;
        const QRect r(x, 0, fm.horizontalAdvance(text) + 4, 20);
        // Clears rows 3 to 16 behind the text, dividers included, and spares the band's edges.
        p.fillRect(r.adjusted(0, 3, 0, -3), QColor(0xC0, 0xC0, 0xC0));
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    // The readout comes first, so help text covers an overlong one.
    draw(110, readout_);
    draw(210, text_);
}

}  // namespace elvano::shell::ui
