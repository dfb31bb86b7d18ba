// The frame's menu bar (100 English, 200 German) and the application
// accelerator table 100, built from the command register.
#pragma once

#include <vector>

#include "platform/core/resources.h"
#include "platform/ui/frame.h"
#include "resources/core/commandregister.h"

namespace elvano::resources::ui {

// Menu 100 + languageOffset; any other offset gives the English menu.
platform::MenuTemplate frameMenu(int languageOffset);
std::vector<platform::ui::Accelerator> accelerators();

}  // namespace elvano::resources::ui
