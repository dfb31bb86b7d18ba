// Distribution files: ".qzm" (the molar mass distribution of an evaluation)
// and ".pex" (the extrapolated distribution), both of MMD records (x the
// logarithm of the molar mass, y the distribution value).
#pragma once

#include "files/core/recordfile.h"

namespace elvano::files {

inline std::vector<MMD> readMmdFile(const std::string& path, std::size_t maxRecords = MessCapacity)
{
    return readRecords<MMD>(path, maxRecords);
}
inline void writeMmdFile(const std::string& path, std::span<const MMD> records) { writeRecords<MMD>(path, records); }

inline long readMmdFile(const std::string& path, PMess x, PMess y, std::size_t capacity = MessCapacity)
{
    return readPairRecords<MMD>(path, x, y, capacity);
}
inline void writeMmdFile(const std::string& path, const Real* x, const Real* y, long n)
{
    writePairRecords<MMD>(path, x, y, n);
}

}  // namespace elvano::files
