// The messages of PRNSETUP: a message box in the caller's Qt application, or
// a line on standard error when there is none.
#pragma once

#include <string>

namespace prnsetup {

enum class Icon { Exclamation, Stop, Information };

// Shows text with caption and icon, owned by the widget at owner when that is
// a live widget of the application, else by the active window.  Returns when
// the user has closed the message.
void showMessage(void* owner, const std::string& text, const std::string& caption, Icon icon);

}  // namespace prnsetup
