// Helpers shared by all tests: relative comparisons, temporary directories,
// byte-level file access and the location of the shared measurement data.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "types/svxtypes.h"

namespace svxtest {

// |a - b| <= rel * max(|a|, |b|) (or <= abs near zero).
::testing::AssertionResult near_rel(long double a, long double b, long double rel, long double abs = 0.0L);

// Relative precision of a Real: 2^-39.
constexpr long double kRealEps = 1.8189894035458565e-12L;

#define EXPECT_NEAR_REL(a, b, rel) EXPECT_TRUE(::svxtest::near_rel((a), (b), (rel)))
#define EXPECT_NEAR_REAL(a, b, ulps) EXPECT_TRUE(::svxtest::near_rel((a), (b), (ulps) * ::svxtest::kRealEps))

// A fresh directory removed when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A small tmpfs mounted on a fresh directory for the life of the object, to
// give writers a real full or read-only file system.  Mounting needs the
// superuser; available() is false elsewhere (tests then use another fault,
// such as a file-size limit, or skip saying why).
class ScratchMount {
public:
    explicit ScratchMount(std::size_t bytes = 256 * 1024);
    ~ScratchMount();
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    bool available() const { return mounted_; }
    const std::filesystem::path& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // Takes every free byte (a hidden filler file), so that the next write
    // fails with ENOSPC; free() gives the space back.
    void fill();
    void free();
    // Makes the mounted file system read-only (false when that fails).
    bool remountReadOnly();

private:
    TempDir dir_;
    bool mounted_ = false;
};

// Names in a directory, sorted.
std::vector<std::string> listDirectory(const std::filesystem::path& dir);

std::vector<std::uint8_t> readBytes(const std::string& path);
std::string readText(const std::string& path);
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
void writeText(const std::string& path, const std::string& text);

// A file of the real measurements kept in tests/data (relative name, e.g.
// "gpcreader_waters_RI_PMMA/calib_1.arw").  Throws std::runtime_error naming
// the full path when the file is missing, so that a test fails with that
// message instead of running on empty data.
std::filesystem::path dataFile(const std::string& relative);

// Sets the program's text editor to /bin/true for the life of the object
// (each GUI test process has settings of its own) and removes it afterwards.
struct EditorSetting {
    EditorSetting();
    ~EditorSetting();
    EditorSetting(const EditorSetting&) = delete;
    EditorSetting& operator=(const EditorSetting&) = delete;
};

// Fills a Mess from values (1-based).
void fill(Mess& m, const std::vector<long double>& values);

}  // namespace svxtest
