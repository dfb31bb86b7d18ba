// Noise histograms ".qza", ".qzb" (left and right baseline region of the
// concentration signal) and ".qzg", ".qzi" (the same for light scattering):
// BaseLineData records, one per interval.
#pragma once

#include "files/core/recordfile.h"

namespace elvano::files {

// The histograms hold at most this many intervals.
constexpr std::size_t HistogramCapacity = 100;

inline std::vector<BaseLineData> readHistogram(const std::string& path, std::size_t maxRecords = HistogramCapacity)
{
    return readRecords<BaseLineData>(path, maxRecords);
}

inline void writeHistogram(const std::string& path, std::span<const BaseLineData> records)
{
    writeRecords<BaseLineData>(path, records);
}

}  // namespace elvano::files
