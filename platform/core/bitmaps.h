// The program's own bitmaps and icons, drawn in code.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace elvano::platform {

QIcon programIcon();
// Bitmap resources by number: 100 the status strip (64 x 20), 101 the
// divider (10 x 20).  Other numbers give an empty pixmap.
QPixmap bitmap(int number);

}  // namespace elvano::platform
