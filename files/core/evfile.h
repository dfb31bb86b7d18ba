// Elution-volume file ".qzx": EV records (x elution volume in ml, y the
// normalised eluogram value E(v)).
#pragma once

#include "files/core/recordfile.h"

namespace elvano::files {

inline std::vector<EV> readEvFile(const std::string& path, std::size_t maxRecords = MessCapacity)
{
    return readRecords<EV>(path, maxRecords);
}
inline void writeEvFile(const std::string& path, std::span<const EV> records) { writeRecords<EV>(path, records); }

// The same through two curves: returns the record count.
inline long readEvFile(const std::string& path, PMess v, PMess e, std::size_t capacity = MessCapacity)
{
    return readPairRecords<EV>(path, v, e, capacity);
}
inline void writeEvFile(const std::string& path, const Real* v, const Real* e, long n)
{
    writePairRecords<EV>(path, v, e, n);
}

}  // namespace elvano::files
