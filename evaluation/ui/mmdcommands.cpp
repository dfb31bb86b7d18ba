#include "evaluation/ui/mmdcommands.h"

#include "platform/ui/frame.h"
#include "resources/ui/commandregister.h"

using res::Command;

namespace evaluation {

void installMmdCommands(platform::FrameWindow& frame, StatusReadout readout)
{
    platform::FrameWindow* f = &frame;
    frame.onCommand(Command::LoadMmd, [f] { loadMmd(f); });
    frame.onCommand(Command::GraphicsEditor, [f, readout] { graphicsEditor(f, readout); });
}

}  // namespace evaluation
