/*
 * Gives a target its per-process scratch directory, whole-file reading and writing, and Reals
 * drawn from fuzz data. Paths build on the directory made at the first call, and a file that
 * cannot be written ends the run through finding().
 */
#include "fuzz/fuzzcommon.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace elvano::fuzz {

const std::string& scratchDir()
{
    static const std::string dir = [] {
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string d = base + "/elvano-fuzz-" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

std::string scratchPath(const std::string& name) { return scratchDir() + "/" + name; }

void writeBytes(const std::string& path, const void* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) finding("cannot write the scratch file " + path);
    // An empty input skips fwrite, so data may be null when size is 0; the file is still created,
    // or cut to nothing.
    if (size && std::fwrite(data, 1, size, f) != size) finding("cannot write the scratch file " + path);
    std::fclose(f);
}

std::vector<std::uint8_t> readBytes(const std::string& path)
{
    // A file that cannot be opened reads as an empty vector, just like an empty file.
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void removeFile(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

void finding(const std::string& what)
{
    std::fprintf(stderr, "FINDING: %s\n", what.c_str());
    std::abort();
}

Real consumeReal(FuzzedDataProvider& p)
{
    if (p.ConsumeBool()) {
        std::uint8_t b[6] = {};
        for (auto& x : b) x = p.ConsumeIntegral<std::uint8_t>();
        return Real::fromBytes(b);
    }
    Real r;
    const long double v = p.ConsumeFloatingPointInRange<double>(-1e6, 1e6);
    // A number that tryFrom refuses becomes 0.
    return Real::tryFrom(v, &r) ? r : Real(0);
}

}  // namespace elvano::fuzz
