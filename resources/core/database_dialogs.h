// Dialog templates of the database window: the structure display, the
// search dialog, and the one-line input dialog ("Go to Set").
#pragma once

#include "platform/core/resources.h"

namespace elvano::resources {

const platform::DialogTemplate& structureDialog();  // 500 / 600
const platform::DialogTemplate& findDialog();       // 501 / 601

// The platform's one-line input dialog: a prompt (static InputPromptId) and
// an edit (InputEditId); caption and prompt are given when it is shown.
constexpr int InputDialogId = 32000;
constexpr int InputPromptId = 4091;
constexpr int InputEditId = 4090;
const platform::DialogTemplate& inputDialog();

}  // namespace elvano::resources
