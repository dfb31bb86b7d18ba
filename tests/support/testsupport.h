// Helpers shared by all tests: relative comparisons, temporary directories,
// byte-level file access and the location of the shared measurement data.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "svxtypes.h"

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
