// The frame's menu bar (100 English, 200 German) and the application
// accelerator table 100.
#pragma once

#include <vector>

#include "frame.h"
#include "resources.h"

namespace res {

// Menu 100 + languageOffset; any other offset gives the English menu.
platform::MenuTemplate frameMenu(int languageOffset);
std::vector<platform::Accelerator> accelerators();

// The items greyed while no data window is open.
const std::vector<int>& dataCommands();

}  // namespace res
