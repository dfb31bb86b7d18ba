// Start Calculation (10) of the signal windows opens the eluogram windows.
#pragma once

namespace elvano::evaluation::ui {

// Installs the evaluation hooks of both kinds of signal window.
void installEluogramCommands();

}  // namespace elvano::evaluation::ui
