// Dialog templates of the distribution windows: the graphics editor's choice
// of up to ten distribution files.
#pragma once

#include "platform/core/resources.h"

namespace elvano::resources {

// Controls of the "Files ..." dialog: ten read-only name fields and the
// "Add" button, which asks for one more file.
constexpr int EditorFileFirst = 101;  // ..110
constexpr int EditorFileLast = 110;
constexpr int EditorAdd = 327;

const platform::DialogTemplate& editorFilesDialog();  // 191 / 291 "Files ..."

}  // namespace elvano::resources
