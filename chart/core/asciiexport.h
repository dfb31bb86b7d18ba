// The ASCII export of a data window's current curve: one line per point,
// X and Y as 23-character scientific real text separated by one blank,
// CR LF line ends, no header, the values exactly as the window holds them.
#pragma once

#include <stdexcept>
#include <string>

#include "resources/core/messageerror.h"
#include "types/svxtypes.h"

namespace elvano::chart {

// Title and filter of the export's save dialog (the German title whatever
// the language).
extern const char* const ExportDialogTitle;    // "ASCII Datei exportieren"
extern const char* const ExportFilterName;     // "Export Files"
extern const char* const ExportFilterPattern;  // "*.*"

// An export that cannot be written; message(offset) in the user's language.
class ExportError : public resources::MessageError {
public:
    using resources::MessageError::MessageError;
};

// The text of the export of n points (x and y point to element 1).
std::string asciiExportText(const Real* x, const Real* y, int n);

// Writes the export to path: the file is written beside the target under a
// temporary name and renamed over it only when complete, so a failed
// export leaves an existing file as it was.  Throws ExportError with a
// message naming the file when it cannot be written, and for a count
// outside 0..5000.
void writeAsciiExport(const std::string& path, const Real* x, const Real* y, int n);

// Writes text to path through a temporary file beside it and a rename.
void writeFileReplacing(const std::string& path, const std::string& text);

}  // namespace elvano::chart
