/*
 * Binds frame command 6 to opening a distribution file and command 11 to the graphics editor.
 */
#include "mmdcommands.h"

#include "frame.h"

namespace evaluation {

void installMmdCommands(platform::FrameWindow& frame, StatusReadout readout)
{
    platform::FrameWindow* f = &frame;
    frame.onCommand(6, [f] { loadMmd(f); });
    frame.onCommand(11, [f, readout] { graphicsEditor(f, readout); });
}

}  // namespace evaluation
