// Dialog templates of the chart windows: the caption dialog, the printer
// set-up, the print progress with its Cancel button and the "Printing..."
// notice.
#pragma once

#include "platform/core/resources.h"

namespace elvano::resources {

// Controls of the caption dialog.
constexpr int CaptionTitle = 101;
constexpr int CaptionXTitle = 102;
constexpr int CaptionYTitle = 103;

// Controls of the printer set-up.
constexpr int SetupPrinter = 101;    // combo box of the installed printers
constexpr int SetupPortrait = 102;   // radio
constexpr int SetupLandscape = 103;  // radio
constexpr int SetupCopies = 104;     // edit

const platform::DialogTemplate& captionDialog();        // 140 / 240 "Caption"
const platform::DialogTemplate& printerSetupDialog();   // 107 / 207 "Printer Setup"
const platform::DialogTemplate& printProgressDialog();  // 509 / 609, the print progress with Cancel (2)
const platform::DialogTemplate& printingDialog();       // 503 / 603 "Printing..."

}  // namespace elvano::resources
