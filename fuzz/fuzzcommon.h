// Helpers of the fuzz targets: every reader of the program reads files, so a
// target writes its input into a scratch folder of its own (in /dev/shm when
// there is one) and hands the path to the code under test.  A finding is
// anything the sanitizers or an explicit oracle stop on; an exception of the
// documented kind is the reader's correct answer to a bad file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

#include "types/svxtypes.h"

namespace elvano::fuzz {

// The scratch folder of this process (made on first use).
const std::string& scratchDir();
// scratchDir() + "/" + name.
std::string scratchPath(const std::string& name);
// Replaces the file with exactly these bytes.
void writeBytes(const std::string& path, const void* data, std::size_t size);
inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& b)
{
    writeBytes(path, b.data(), b.size());
}
std::vector<std::uint8_t> readBytes(const std::string& path);
void removeFile(const std::string& path);

// Stops the run with a message: an oracle found a fault.
[[noreturn]] void finding(const std::string& what);

// A Real made from fuzz data: the six bytes as they are (any pattern a file
// can hold), or a number of a plausible size.
Real consumeReal(FuzzedDataProvider& p);

// Whether two Reals have the same bytes.
inline bool sameBits(Real a, Real b) { return std::memcmp(&a, &b, sizeof(Real)) == 0; }

}  // namespace elvano::fuzz
