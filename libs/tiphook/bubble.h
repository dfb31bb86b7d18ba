// The speech bubble: its geometry beside the click point and the widget that
// shows it.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

namespace tiphook {

struct BubbleLayout {
    QRect helpRect;  // the ellipse's rectangle, in screen coordinates
    QPoint tip;      // the click point, where the tail ends
    QPoint base1;    // the tail's two points on the side facing the click
    QPoint base2;
    QRect textRect;  // where the wrapped text is drawn
    int lineWidth = 0;
};

// Lays out text in font for a click at click on a screen of geometry screen:
// the text is wrapped at a third of its one-line width (at most the screen's
// width); the bubble is 6 * (w / 4) by 6 * (h / 4) for a wrapped text of
// w by h, above and to the left of the click point, or to the right or below
// where the screen ends at the left or the top.
BubbleLayout layoutBubble(const QString& text, const QFont& font, QPoint click, const QRect& screen);

// A frameless window on top of the others that takes no input and no focus,
// showing the ellipse with its tail and the text.
class Bubble : public QWidget {
public:
    Bubble(const BubbleLayout& layout, const QString& text, QColor textColor, QColor fill, const QFont& font);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BubbleLayout layout_;
    QString text_;
    QColor textColor_;
    QColor fill_;
};

}  // namespace tiphook
