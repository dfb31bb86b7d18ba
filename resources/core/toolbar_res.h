// Toolbar resources: the "ToolBarData" layouts and the 20 x 20 button
// images, and the 8 x 8 "GrayingBitmap" pattern for disabled buttons.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace elvano::resources {

// The binary "ToolBarData" resource of that name (found without regard to
// case): one unused 16-bit word, then 30 entries of bitmap number and command
// number, little-endian.  Empty when there is no such resource.
QByteArray toolbarData(const QString& name);

// Button image by bitmap number (20 x 20); a null image for unknown numbers.
QImage toolbarBitmap(int number);

// The 8 x 8 pattern through which disabled buttons are drawn.
QImage grayingBitmap();

}  // namespace elvano::resources
