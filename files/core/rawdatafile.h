// Raw-data file ".qzc": SignalData records (x elution time in min, y
// concentration signal in V, z light-scattering signal in V), one per sampling
// instant, in ascending time.
#pragma once

#include "files/core/recordfile.h"

namespace elvano::files {

inline std::vector<SignalData> readRawData(const std::string& path, std::size_t maxRecords = MessCapacity)
{
    return readRecords<SignalData>(path, maxRecords);
}

inline void writeRawData(const std::string& path, std::span<const SignalData> records)
{
    writeRecords<SignalData>(path, records);
}

}  // namespace elvano::files
