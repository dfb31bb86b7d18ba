// Combined trace for desmearing ".qzz": SignalData records (x elution volume
// in ml, y E(v), z light-scattering molar mass at v).
#pragma once

#include "files/core/recordfile.h"

namespace elvano::files {

inline std::vector<SignalData> readDesmearTrace(const std::string& path, std::size_t maxRecords = MessCapacity)
{
    return readRecords<SignalData>(path, maxRecords);
}
inline void writeDesmearTrace(const std::string& path, std::span<const SignalData> records)
{
    writeRecords<SignalData>(path, records);
}

}  // namespace elvano::files
