// The frame commands of the distribution windows: "&Load MMD..." (6) and
// "&Graphics Editor..." (11).
#pragma once

#include "evaluation/ui/grapheditor.h"
#include "evaluation/ui/mmdwindow.h"

namespace elvano::platform::ui {
class FrameWindow;
}

namespace elvano::evaluation::ui {

// Puts both commands into the frame's command table; the graphics editor
// writes its readout through `readout`.
void installMmdCommands(platform::ui::FrameWindow& frame, StatusReadout readout);

}  // namespace elvano::evaluation::ui
