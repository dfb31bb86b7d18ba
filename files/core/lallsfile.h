// Light-scattering mass file ".qzy": Lalls records (x elution volume in ml,
// y the light-scattering molar mass value).
#pragma once

#include "files/core/recordfile.h"

namespace elvano::files {

inline std::vector<Lalls> readLallsFile(const std::string& path, std::size_t maxRecords = MessCapacity)
{
    return readRecords<Lalls>(path, maxRecords);
}
inline void writeLallsFile(const std::string& path, std::span<const Lalls> records)
{
    writeRecords<Lalls>(path, records);
}

inline long readLallsFile(const std::string& path, PMess v, PMess m, std::size_t capacity = MessCapacity)
{
    return readPairRecords<Lalls>(path, v, m, capacity);
}
inline void writeLallsFile(const std::string& path, const Real* v, const Real* m, long n)
{
    writePairRecords<Lalls>(path, v, m, n);
}

}  // namespace elvano::files
