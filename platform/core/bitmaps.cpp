/*
 * Paints the program icon and two small pixmaps with QPainter. The icon is built on the first call
 * and shared by later ones, while the numbered pixmaps are painted anew on each request. Both need
 * a QGuiApplication to exist first, as QPixmap does.
 */
#include "platform/core/bitmaps.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace elvano::platform {

QIcon programIcon()
{
    static const QIcon icon = [] {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 128), 1));
        p.setBrush(QColor(255, 255, 224));
        p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 4, 4);
        // An elution peak over a baseline.
        QPainterPath peak;
        peak.moveTo(4, 26);
        for (int x = 4; x <= 28; ++x) {
            // Bell curve centred on x = 15 with sigma 4; y grows downwards, so the top lies at 26
            // - 20 = 6.
            const double t = (x - 15.0) / 4.0;
            peak.lineTo(x, 26 - 20 * std::exp(-t * t / 2));
        }
        p.setPen(QPen(QColor(0, 0, 255), 2));
        // Without this the pale yellow brush would also fill the area under the curve.
        p.setBrush(Qt::NoBrush);
        p.drawPath(peak);
        p.setPen(QPen(QColor(200, 0, 0), 1));
        p.drawLine(3, 27, 29, 27);
        return QIcon(pm);
    }();
    return icon;
}

QPixmap bitmap(int number)
{
    if (number == 100) {
        // Status strip: raised light-grey band with a sunken field.
        QPixmap pm(64, 20);
        pm.fill(QColor(0xC0, 0xC0, 0xC0));
        QPainter p(&pm);
        p.setPen(Qt::white);
        p.drawLine(0, 0, 63, 0);
        p.drawLine(0, 0, 0, 19);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(0, 19, 63, 19);
        p.drawLine(63, 0, 63, 19);
        // Dark above and light below, the reverse of the outer edge, makes the field look sunken.
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(3, 3, 60, 3);
        p.setPen(Qt::white);
        p.drawLine(3, 16, 60, 16);
        return pm;
    }
    if (number == 101) {
        // Divider: an etched vertical line.
        QPixmap pm(10, 20);
        pm.fill(QColor(0xC0, 0xC0, 0xC0));
        QPainter p(&pm);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(4, 2, 4, 17);
        p.setPen(Qt::white);
        p.drawLine(5, 2, 5, 17);
        return pm;
    }
    return QPixmap();
}

}  // namespace elvano::platform
