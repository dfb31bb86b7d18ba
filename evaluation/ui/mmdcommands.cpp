/*
 * Ties two frame commands to the functions that open their windows; the stored lambdas hold the
 * frame by pointer, so it must outlive them.
 */
#include "evaluation/ui/mmdcommands.h"

#include "platform/ui/frame.h"
#include "resources/core/commandregister.h"

using elvano::resources::Command;

namespace elvano::evaluation::ui {

void installMmdCommands(platform::ui::FrameWindow& frame, StatusReadout readout)
{
    platform::ui::FrameWindow* f = &frame;
    frame.onCommand(Command::LoadMmd, [f] { loadMmd(f); });
    frame.onCommand(Command::GraphicsEditor, [f, readout] { graphicsEditor(f, readout); });
}

}  // namespace elvano::evaluation::ui
