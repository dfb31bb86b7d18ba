/*
 * Turns a stored button layout into a docked bar that paints itself and posts commands to its
 * frame. Loading a layout fills the tool list, and the placing step then derives the button
 * rectangles and the bar's computed size, which painting, hit testing and docking read. A mouse
 * press captures one tool by index; moves and the release work on that index until it returns to
 * -1. Storing writes the layout name and the enabled flags but no bitmaps or commands, so loading
 * rebuilds the tools from the name first and lays the flags over them.
 */
#include "shell/ui/toolbar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

#include "resources/core/toolbar_res.h"

namespace elvano::shell::ui {

// The orientation is set before the layout loads, because placing the tools depends on it. A
// layout that cannot be loaded leaves the bar without tools and is reported through failed().
Toolbar::Toolbar(platform::ui::FrameWindow* frame, const QString& layoutName, int orientation)
    : QWidget(nullptr), frame_(frame), orientation_(orientation)
{
    setObjectName(QStringLiteral("OWLToolbar"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    failed_ = !loadLayout(layoutName);
}

bool Toolbar::loadLayout(const QString& name)
{
    const QByteArray data = resources::toolbarData(name);
    // A layout is a leading 16-bit word, skipped here, and 30 pairs of 16-bit words: 122 bytes.
    // Shorter data is refused before any member changes, so the old tools survive.
    if (data.size() < 2 + 30 * 4) return false;
    layout_ = name;
    tools_.clear();
    // The captured index refers to the old list and must not outlive it.
    captured_ = -1;
    for (int i = 0; i < 30; ++i) {
        Tool t;
        const int bitmap = qFromLittleEndian<quint16>(data.constData() + 2 + i * 4);
        const int second = qFromLittleEndian<quint16>(data.constData() + 4 + i * 4);
        // A zero first word marks a gap whose second word is its length; otherwise the pair is
        // image number and command.
        if (bitmap == 0) {
            t.gap = true;
            t.size = second;
        } else {
            t.bitmap = bitmap;
            t.command = second;
        }
        tools_.push_back(t);
    }
    placeTools();
    update();
    return true;
}

// With 20 x 20 images in a row, buttons are 24 x 24 and start at x = 2, 26, 50; h becomes 24 and w
// stays 5, so the computed size is 13 x 32. Gaps advance the position but get no rectangle.
void Toolbar::placeTools()
{
    // Start at (2, 2), advance along the bar, then add 8 to both sizes.
    int x = 2, y = 2, w = 5, h = 5;
    const bool horizontal = orientation_ == Horizontal;
    for (Tool& t : tools_) {
        int tw = 0, th = 0;
        if (t.gap) {
            tw = horizontal ? t.size : 0;
            th = horizontal ? 0 : t.size;
        } else {
            const QImage img = resources::toolbarBitmap(t.bitmap);
            tw = img.width() + 4;
            th = img.height() + 4;
            t.rect = QRect(x, y, tw, th);
        }
        if (horizontal) {
            x += tw;
            h = std::max(h, th);
        } else {
            y += th;
            w = std::max(w, tw);
        }
    }
    // Along the bar the size stays small: docking gives the bar the full
    // width (or height) of the frame.
    size_ = QSize(w + 8, h + 8);
    resize(size_);
}

void Toolbar::setOrientation(int orientation)
{
    orientation_ = orientation;
    placeTools();
}

void Toolbar::enableTool(platform::ui::CommandId command, bool enabled)
{
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        Tool& t = tools_[i];
        // Several buttons may share a command, so the search runs through the whole list. Gaps
        // keep command 0 and are skipped so that they never match.
        if (!t.gap && t.command == command && t.enabled != enabled) {
            t.enabled = enabled;
            update(t.rect);
        }
    }
}

// Cuts the bar's strip off r and leaves the rest to the caller. QRect's right and bottom are
// inclusive, hence the ones added and subtracted: docked right in x 0 to 639 with width 32, the
// bar takes 608 to 639 and r ends at 607.
void Toolbar::layoutBand(QRect& r)
{
    QRect bar;
    switch (orientation_) {
    case Left:
        bar = QRect(r.left(), r.top(), size_.width(), r.height());
        r.setLeft(bar.right() + 1);
        break;
    case Right:
        bar = QRect(r.right() - size_.width() + 1, r.top(), size_.width(), r.height());
        r.setRight(bar.left() - 1);
        break;
    default:
        bar = QRect(r.left(), r.top(), r.width(), size_.height());
        r.setTop(bar.bottom() + 1);
        break;
    }
    if (geometry() != bar) setGeometry(bar);
}

int Toolbar::toolAt(const QPoint& p) const
{
    for (std::size_t i = 0; i < tools_.size(); ++i)
        if (!tools_[i].gap && tools_[i].rect.contains(p)) return int(i);
    return -1;
}

QImage Toolbar::greyed(const QImage& bitmap)
{
    // Raster operation 0x00A803A9, D & (P | S): where the image is dark the
    // grey pattern shows through, where it is light the button face stays.
    const QImage pattern = resources::grayingBitmap();
    QImage out(bitmap.size(), QImage::Format_RGB32);
    const QRgb face = qRgb(0xC0, 0xC0, 0xC0);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb s = bitmap.pixel(x, y);
            const QRgb p = pattern.pixel(x % 8, y % 8);
            // A black pixel gives 0xC0C0C0 under a white pattern pixel and black under a black
            // one; a white pixel gives 0xC0C0C0 under both. The pattern repeats every 8 pixels.
            out.setPixel(x, y, 0xFF000000u | (face & (p | s) & 0xFFFFFFu));
        }
    return out;
}

void Toolbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Qt::white);
    p.drawLine(0, 0, width() - 1, 0);
    for (const Tool& t : tools_) {
        if (t.gap) continue;
        const QRect r = t.rect;
        // A button disabled while held down is drawn raised at once, although its pressed flag is
        // still set.
        const bool down = t.pressed && t.enabled;
        p.setPen(Qt::black);
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        // Qt's one-pixel outline reaches one pixel beyond the given width and height, so the
        // rectangle is shrunk to keep the frame inside the button.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const QColor topLeft = down ? QColor(0x80, 0x80, 0x80) : QColor(Qt::white);
        const QColor bottomRight = down ? QColor(0xC0, 0xC0, 0xC0) : QColor(0x80, 0x80, 0x80);
        p.setPen(topLeft);
        p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
        p.setPen(bottomRight);
        p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
        const QImage img = resources::toolbarBitmap(t.bitmap);
        const int offset = down ? 3 : 2;
        p.drawImage(r.left() + offset, r.top() + offset, t.enabled ? img : greyed(img));
    }
}

void Toolbar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    // A disabled button is captured too, but it is not shown pressed.
    captured_ = toolAt(e->position().toPoint());
    if (captured_ >= 0 && tools_[std::size_t(captured_)].enabled) {
        tools_[std::size_t(captured_)].pressed = true;
        update(tools_[std::size_t(captured_)].rect);
    }
}

void Toolbar::mouseMoveEvent(QMouseEvent* e)
{
    if (captured_ < 0) return;
    Tool& t = tools_[std::size_t(captured_)];
    // The captured button rises when the pointer leaves it and sinks again when it returns; other
    // buttons do not react meanwhile.
    const bool inside = t.rect.contains(e->position().toPoint()) && t.enabled;
    if (inside != t.pressed) {
        t.pressed = inside;
        update(t.rect);
    }
}

void Toolbar::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || captured_ < 0) return;
    Tool& t = tools_[std::size_t(captured_)];
    const bool inside = t.rect.contains(e->position().toPoint());
    // Command and state are copied out because the posted call runs later, when the tool list may
    // have been replaced.
    const int command = t.command;
    const bool enabled = t.enabled;
    t.pressed = false;
    update(t.rect);
    captured_ = -1;
    if (inside && enabled && frame_) {
        // Posted, as a menu command is: the frame routes it from the focus.
        QPointer<platform::ui::FrameWindow> f(frame_);
        // The frame is both the timer's context and a guarded pointer, so nothing is sent if it is
        // destroyed before the event loop gets here.
        QTimer::singleShot(0, f, [f, command] {
            if (f) f->sendCommand(command);
        });
    }
}

void Toolbar::store(QDataStream& out) const
{
    // The window's own data (its rectangle), the orientation, the layout
    // name as a length-prefixed text, and the enabled byte of every tool.
    out << qint16(x()) << qint16(y()) << qint16(width()) << qint16(height());
    out << qint16(orientation_);
    out << quint8(1);
    // The length goes out as one byte, which limits the name to 255 characters.
    const QByteArray name = layout_.toLatin1().left(255);
    out << quint8(name.size());
    out.writeRawData(name.constData(), int(name.size()));
    out << quint16(tools_.size());
    for (const Tool& t : tools_) out << quint8(t.enabled ? 1 : 0);
}

// Reads the fields in the order store() writes them. The stored rectangle is read only to move
// past it, since docking sets the geometry.
bool Toolbar::load(QDataStream& in)
{
    qint16 x = 0, y = 0, w = 0, h = 0, orientation = 0;
    quint8 isText = 0;
    in >> x >> y >> w >> h >> orientation >> isText;
    QString name;
    if (isText) {
        quint8 len = 0;
        in >> len;
        QByteArray bytes(len, '\0');
        // A short raw read shows in the return value, so it is checked here rather than with the
        // stream status below.
        if (in.readRawData(bytes.data(), len) != len) return false;
        name = QString::fromLatin1(bytes);
    } else {
        quint16 number = 0;
        in >> number;
        // Without the text marker the layout is identified by a 16-bit number, used as its decimal
        // text: 999 becomes "999".
        name = QString::number(number);
    }
    quint16 count = 0;
    in >> count;
    std::vector<bool> enabled;
    for (int i = 0; i < count; ++i) {
        quint8 e = 0;
        in >> e;
        enabled.push_back(e != 0);
    }
    // The stream status keeps its first error, so one check after the last read covers the values
    // before it.
    if (in.status() != QDataStream::Ok) return false;
    if (orientation != Horizontal && orientation != Left && orientation != Right) return false;
    orientation_ = orientation;
    if (!loadLayout(name)) return false;
    // Applied after loadLayout(), which creates the tools enabled. If the counts differ, surplus
    // flags are ignored and tools without a flag stay enabled.
    for (std::size_t i = 0; i < tools_.size() && i < enabled.size(); ++i) tools_[i].enabled = enabled[i];
    return true;
}

}  // namespace elvano::shell::ui
