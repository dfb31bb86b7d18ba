/*
 * Builds the toolbar resources in code: two tables of number pairs are packed into the byte layout
 * of the binary resource, and button images are painted on request. The bitmap numbers in the
 * tables are the ones toolbarBitmap switches on, so a new button needs both a layout entry and a
 * case there. The drawing helpers assume the 20 x 20 canvas and paint with a QPainter that the
 * caller owns. Nothing is cached: a call returns a fresh array or image.
 */
#include "resources/core/toolbar_res.h"

#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <cmath>
#include <utility>
#include <vector>

namespace elvano::resources {

namespace {

QByteArray encode(const std::vector<std::pair<int, int>>& entries)
{
    // 2 + 30 * 4 = 122 bytes, zeroed first, so the leading word and the entries past the end of
    // the table read as 0, that is as gaps of size 0.
    QByteArray data(2 + 30 * 4, '\0');
    // Entry 3 of layout1, {503, 103}, lands at bytes 14 and 16; the last possible entry, 29, at
    // 118 and 120. The bound of 30 keeps the writes inside the array, and a longer table would
    // lose its tail without notice.
    for (std::size_t i = 0; i < entries.size() && i < 30; ++i) {
        qToLittleEndian<quint16>(quint16(entries[i].first), data.data() + 2 + i * 4);
        qToLittleEndian<quint16>(quint16(entries[i].second), data.data() + 4 + i * 4);
    }
    return data;
}

// Entries (bitmap, command); bitmap 0 is a gap of the size in the second word.
const std::vector<std::pair<int, int>> layout1 = {{501, 998}, {0, 8},       {502, 4},     {503, 103},
                                                  {10003, 1}, {10004, 31},  {508, 24340}, {10007, 24338},
                                                  {0, 8},     {504, 24320}, {505, 24321}, {506, 24322},
                                                  {0, 8},     {10005, 501}, {10006, 500}, {10008, 503},
                                                  {0, 8},     {10009, 45},  {10010, 60}};
// Unlike layout1 this one has no buttons for save, evaluation, Asc, FFT and Gaussian fit; it ends
// with the five statistical tests instead. Both use 19 of the 30 entries.
const std::vector<std::pair<int, int>> layout2 = {{501, 998},     {0, 8},      {502, 4},     {508, 24340},
                                                  {10007, 24338}, {0, 8},      {504, 24320}, {505, 24321},
                                                  {506, 24322},   {0, 8},      {10005, 501}, {10006, 500},
                                                  {10008, 503},   {0, 8},      {10100, 2},   {10101, 3},
                                                  {10102, 47},    {10103, 48}, {10104, 49}};

QImage canvas()
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(QColor(0xC0, 0xC0, 0xC0));
    return img;
}

// The size is given in pixels, not points, so the letters fill the same part of the 20 x 20 image
// at any screen resolution. Font and pen stay changed in the painter afterwards.
void letters(QPainter& p, const QString& text, int pixelSize, QColor colour = Qt::black)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, text);
}

void bell(QPainter& p, QColor colour)
{
    QPainterPath path;
    path.moveTo(2, 17);
    for (int x = 2; x <= 18; ++x) {
        const double t = (x - 10.0) / 3.0;
        path.lineTo(x, 17 - 13 * std::exp(-t * t / 2));
    }
    p.setPen(QPen(colour, 1.5));
    p.drawPath(path);
}

}  // namespace

QByteArray toolbarData(const QString& name)
{
    // A known name gives the full 122 bytes however short its table is, so an empty array can only
    // mean an unknown name.
    if (name.compare(QLatin1String("ToolBar_1"), Qt::CaseInsensitive) == 0) return encode(layout1);
    if (name.compare(QLatin1String("ToolBar_2"), Qt::CaseInsensitive) == 0) return encode(layout2);
    return QByteArray();
}

QImage toolbarBitmap(int number)
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    switch (number) {
    case 501: letters(p, QStringLiteral("?"), 16, QColor(0, 0, 160)); break;
    case 502:  // open: a folder
        p.setPen(Qt::black);
        p.setBrush(QColor(255, 220, 90));
        p.drawRect(2, 6, 15, 10);
        p.drawRect(2, 4, 6, 2);
        break;
    case 503:  // save: a disk
        p.setPen(Qt::black);
        p.setBrush(QColor(40, 40, 140));
        p.drawRect(3, 3, 14, 14);
        p.setBrush(Qt::white);
        p.drawRect(6, 3, 8, 5);
        // fillRect uses neither pen nor brush, so this field has no outline.
        p.fillRect(6, 12, 8, 5, QColor(0xC0, 0xC0, 0xC0));
        break;
    case 504:  // cut: scissors
        p.setPen(QPen(Qt::black, 1.2));
        p.drawLine(6, 3, 13, 13);
        p.drawLine(14, 3, 7, 13);
        p.drawEllipse(QPointF(6, 15), 2.5, 2.5);
        p.drawEllipse(QPointF(14, 15), 2.5, 2.5);
        break;
    case 505:  // copy: two sheets
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(3, 3, 9, 11);
        p.drawRect(8, 6, 9, 11);
        break;
    case 506:  // paste: a clipboard
        p.setPen(Qt::black);
        p.setBrush(QColor(170, 120, 60));
        p.drawRect(4, 4, 12, 14);
        p.setBrush(Qt::white);
        p.drawRect(7, 7, 9, 9);
        p.drawRect(7, 2, 6, 3);
        break;
    case 508:  // exit: a door
        p.setPen(Qt::black);
        p.setBrush(QColor(150, 90, 40));
        p.drawRect(5, 2, 10, 16);
        p.setBrush(Qt::yellow);
        p.drawEllipse(QPointF(12.5, 10.5), 1, 1);
        break;
    case 10003: letters(p, QStringLiteral("M"), 14, QColor(160, 0, 0)); break;  // start the evaluation
    case 10004: letters(p, QStringLiteral("Asc"), 8); break;
    case 10005: letters(p, QStringLiteral("A"), 15); break;
    case 10006: bell(p, QColor(0, 0, 255)); break;
    case 10007:  // close all: stacked windows with a cross
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(2, 2, 11, 9);
        p.drawRect(6, 7, 11, 9);
        p.setPen(QPen(Qt::red, 1.5));
        p.drawLine(9, 9, 15, 15);
        p.drawLine(15, 9, 9, 15);
        break;
    case 10008:  // background colour: a filled field behind a curve
        p.fillRect(2, 2, 16, 16, QColor(255, 255, 200));
        p.setPen(Qt::black);
        // No brush has been set in this case, so the frame leaves the field inside it visible.
        p.drawRect(2, 2, 15, 15);
        bell(p, Qt::gray);
        break;
    case 10009: letters(p, QStringLiteral("FFT"), 8, QColor(0, 110, 0)); break;
    case 10010: bell(p, QColor(200, 0, 0)); break;
    case 10100: letters(p, QStringLiteral("F"), 15); break;
    case 10101: letters(p, QStringLiteral("T"), 15); break;
    case 10102: letters(p, QString::fromUtf8("χ²"), 12); break;
    case 10103: letters(p, QStringLiteral("KS"), 10); break;
    case 10104:  // drift: a rising baseline
        p.setPen(QPen(Qt::black, 1.5));
        p.drawLine(2, 16, 18, 6);
        p.setPen(QPen(Qt::blue, 1));
        p.drawLine(2, 13, 18, 13);
        break;
    default: return QImage();
    }
    return img;
}

QImage grayingBitmap()
{
    QImage img(8, 8, QImage::Format_RGB32);
    // Black where x + y is even, white where it is odd: (0, 0) is black, (1, 0) white. As 8 is
    // even, the chequered pattern continues without a seam when tiled.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) img.setPixel(x, y, ((x + y) & 1) ? 0xFFFFFFFF : 0xFF000000);
    return img;
}

}  // namespace elvano::resources
