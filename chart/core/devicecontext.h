// A drawing surface with the conventions of the classic device-context
// primitives, on top of QPainter, so that one paint routine serves a window,
// an image and a printer page alike.
//
// Conventions kept from the classic primitives:
//  - Rectangle(l, t, r, b) and Ellipse(l, t, r, b) cover the pixels l..r-1 and
//    t..b-1: the right and bottom edges are excluded; the interior is filled
//    with the selected brush, the outline drawn with the selected pen.
//  - LineTo draws from the current position up to, but not including, the
//    end point, and makes the end point the current position.  The dash
//    pattern of a styled pen runs on over connected lines and starts afresh
//    at every MoveTo.
//  - Text is placed by its reference point and the current text alignment.
//  - Pens wider than one unit are always solid (styled pens exist only one
//    unit wide).
//  - SetViewportOrg moves the origin; IntersectClipRect narrows the clip
//    region in the coordinates current at the time of the call.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <vector>

namespace elvano::chart {

// Pen styles by their classic numbers.
enum PenStyle : int { PsSolid = 0, PsDash = 1, PsDot = 2, PsDashDot = 3, PsDashDotDot = 4 };

// A pen as the classic platform makes it: style 0..4, width in device units
// (0 and 1 both mean one unit) and colour.  Widths above 1 draw solid.
QPen makePen(int style, int width, QColor colour);

// Text alignment flags.
enum TextAlign : unsigned {
    TaLeft = 0,
    TaRight = 2,
    TaCenter = 6,
    TaTop = 0,
    TaBottom = 8,
};

class DeviceContext {
public:
    // The painter must be active; it stays owned by the caller.
    explicit DeviceContext(QPainter& painter);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // The painter, with every pending line drawn.
    QPainter& painter()
    {
        flush();
        return p_;
    }
    // Draws the lines collected so far.  Consecutive LineTo calls are
    // gathered and drawn together (same pixels, far fewer painter calls);
    // every other primitive draws them first, so the order of painting is
    // kept.
    void flush();

    void SelectPen(const QPen& pen);
    void SelectBrush(const QBrush& brush);
    void SelectFont(const QFont& font);
    const QPen& pen() const { return pen_; }
    const QBrush& brush() const { return brush_; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    int currentX() const { return cx_; }
    int currentY() const { return cy_; }
    void Rectangle(int l, int t, int r, int b);
    void Ellipse(int l, int t, int r, int b);
    void SetPixel(int x, int y, QColor colour);

    void SetTextAlign(unsigned align) { align_ = align; }
    void TextOut(int x, int y, const QString& text);
    // Height of a line of text in the selected font (ascent plus descent).
    int textHeight() const;
    int textWidth(const QString& text) const;

    // Puts the origin at (x, y) of the coordinate system the context was
    // created on (for a printer page: 0.1 mm from the printable corner).
    void SetViewportOrg(int x, int y);
    void IntersectClipRect(int l, int t, int r, int b);
    void SetBkModeTransparent(bool transparent) { transparent_ = transparent; }

private:
    void pixelLine(int x0, int y0, int x1, int y1);
    void wideLine(int x0, int y0, int x1, int y1);
    bool direct() const;
    bool spriteFits(int w, int h) const;
    void shape(bool ellipse, int l, int t, int r, int b);

    struct Sprite {
        bool ellipse;
        int w, h;
        QPen pen;
        QBrush brush;
        QImage image;
    };
    std::vector<Sprite> sprites_;
    void plot(int x, int y, QRgb rgb);

    QImage* image_ = nullptr;  // set when pixels can be written directly
    QRect clip_;               // device clip of the direct writes
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    int clipL_ = 0, clipT_ = 0, clipR_ = 0, clipB_ = 0;
    QRgb penRgb_ = 0xff000000;
    bool penOpaque_ = true;
    void setClipBounds();
    int ox_ = 0, oy_ = 0;  // logical to device offset

    QPolygon pendingPixels_;    // pixels of one-unit lines
    QPolygon pendingPolyline_;  // a run of connected wide lines

    QPainter& p_;
    QTransform base_;
    QPen pen_;
    QBrush brush_;
    QFont font_;
    int cx_ = 0;
    int cy_ = 0;
    unsigned align_ = TaLeft | TaTop;
    bool transparent_ = false;
    long styleStep_ = 0;
};

}  // namespace elvano::chart
