// Whole-file access shared by every reader and writer of the file family.
//
// Reading: a file that does not exist under the given name is looked for with
// its extension in any letter case (a member written as "RUN.QZX" by another
// program is the same member as "run.qzx").  Writing: the new content goes to
// a temporary file beside the target, which replaces the target only once it
// is complete, so a failed write leaves the old file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/core/fileerror.h"

namespace elvano::files {

// The path under which a file to be read exists: path itself when it exists,
// otherwise a file in the same directory whose name equals path's name apart
// from the letter case of the extension (an exact lower-case match wins over
// other spellings, then the first in byte order).  When nothing matches, path
// is returned unchanged, so that opening it reports the missing file.
std::string resolveExisting(const std::string& path);

// The whole content of a file; throws FileError (Open, Read, Capacity when the
// file is larger than maxBytes).
std::vector<std::uint8_t> readWholeFile(const std::string& path, std::size_t maxBytes);

// At most maxBytes from the start of the file (fewer when it is shorter).
std::vector<std::uint8_t> readFileStart(const std::string& path, std::size_t maxBytes);

// Replaces path with exactly these bytes (temporary file, then rename).
// Throws FileError(Write or Open); on failure the old file is untouched and no
// temporary file is left behind.
void writeFileAtomically(const std::string& path, const void* data, std::size_t size);
inline void writeFileAtomically(const std::string& path, std::string_view bytes)
{
    writeFileAtomically(path, bytes.data(), bytes.size());
}

}  // namespace elvano::files
