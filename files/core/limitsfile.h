// Baseline limits ".qze" (concentration) and ".qzl" (light scattering): one
// grenzen record, the four limits in minutes.
#pragma once

#include "files/core/recordfile.h"

namespace elvano::files {

// The first record of the file; Open or Read error when there is none.
inline grenzen readLimits(const std::string& path)
{
    const std::vector<grenzen> r = readLeadingRecords<grenzen>(path, 1);
    if (r.empty()) throw FileError(FileErrorKind::Read, path, "the file holds no limits record");
    return r.front();
}

inline void writeLimits(const std::string& path, const grenzen& limits)
{
    writeRecords<grenzen>(path, std::span<const grenzen>(&limits, 1));
}

}  // namespace elvano::files
