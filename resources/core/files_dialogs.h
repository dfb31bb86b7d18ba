// Dialog templates of the measurement files: the program's file dialog in
// its two uses and the confirmation of an import.
#pragma once

#include "platform/core/resources.h"

namespace elvano::resources {

// Controls of the program's file dialog.
constexpr int FileDlgName = 100;         // file name or mask
constexpr int FileDlgPath = 101;         // the directory being listed
constexpr int FileDlgFiles = 102;        // files matching the mask
constexpr int FileDlgDirectories = 103;  // subdirectories

const platform::DialogTemplate& filesDialog();       // 100 / 200 "Files"
const platform::DialogTemplate& conversionDialog();  // 101 / 201 "Select File for Conversion"
const platform::DialogTemplate& importDoneDialog();  // 110 / 210 "Done"

}  // namespace elvano::resources
