/*
 * Checks the verdicts of CHECKFILEFORMAT on small files written into a temporary directory. Most
 * cases pass through check(), which presets the result to a value the function does not produce
 * and also requires a clean error status, because an unsuitable file is an answer and not an
 * error. The tables vary one thing at a time: the extension, the length in records or the text
 * lines. Calls with an unknown kind or a null pointer go to the function directly, since they need
 * their own starting value or leave an error behind. The last test repeats the call through the
 * loaded shared library.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

#include "files/core/rawdatafile.h"
#include "libs/svxfilt/svxfilt.h"
#include "tests/support/testsupport.h"
#include "types/scitext.h"

namespace fs = std::filesystem;

namespace {

// 0, 1, or 99 when the call left Bad unchanged.
int check(const std::string& path, int16_t kind)
{
    uint8_t bad = 99;
    CHECKFILEFORMAT(path.c_str(), kind, &bad);
    EXPECT_EQ(SVXFILT_LASTERROR(), 0) << SVXFILT_LASTERRORTEXT();
    return bad;
}

// Fills whole records with copies of one six-byte Real: 30 records of 18 bytes take 90 copies, 540
// bytes. A recordSize that is not a multiple of 6 could come out short.
std::vector<std::uint8_t> realBytes(int records, std::size_t recordSize)
{
    std::vector<std::uint8_t> out;
    const Real r(1.5);
    for (std::size_t i = 0; i < records * recordSize / 6; ++i) out.insert(out.end(), r.b, r.b + 6);
    return out;
}

class CheckFileFormat : public ::testing::Test {
protected:
    svxtest::TempDir dir;
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        svxtest::writeBytes(dir.file(name), bytes);
        return dir.file(name);
    }
};

TEST_F(CheckFileFormat, RecordKindsTestTheExtensionWithoutRegardToCase)
{
    // Every file holds 30 whole records of the right size for its kind, so the name alone decides.
    // The part from the last dot counts: run.1.qzc passes and run.qzc.bak does not.
    struct {
        const char* name;
        int16_t kind;
        std::size_t recordSize;
        int bad;
    } cases[] = {
        {"run.qzc", RawDataFile, 18, 0},  {"run.QZC", RawDataFile, 18, 0},   {"run.Qzc", RawDataFile, 18, 0},
        {"run.dat", RawDataFile, 18, 1},  {"run.qzm", RawDataFile, 18, 1},   {"run", RawDataFile, 18, 1},
        {"run.qzcx", RawDataFile, 18, 1}, {"run.1.qzc", RawDataFile, 18, 0}, {"run.qzc.bak", RawDataFile, 18, 1},
        {"d.qzm", MMDFile, 12, 0},        {"d.QZM", MMDFile, 12, 0},         {"d.qzx", MMDFile, 12, 1},
        {"e.qzx", EvFile, 12, 0},         {"l.qzy", LallsFile, 12, 0},       {"l.qzx", LallsFile, 12, 1},
    };
    for (const auto& c : cases) {
        const std::string p = write(c.name, realBytes(30, c.recordSize));
        EXPECT_EQ(check(p, c.kind), c.bad) << c.name;
        fs::remove(p);
    }
}

TEST_F(CheckFileFormat, OnlyTheFirstTwentyRecordsMatter)
{
    // An empty file reads nothing and fails nothing.
    EXPECT_EQ(check(write("empty.qzc", {}), RawDataFile), 0);
    struct {
        std::size_t bytes;
        int bad;
    } cases[] = {
        {18 * 20, 0},
        {18 * 19 + 7, 1},  // short record 20
        {5, 1},            // short record 1
        {18 * 20 + 7, 0},  // short record 21: never read
        {18 * 500 + 1, 0},
    };
    for (const auto& c : cases) {
        // The filler bytes are the same throughout, so only the length can change the verdict. 18
        // * 19 + 7 = 349 bytes leave record 20 with 7 of its 18 bytes.
        const std::string p = write("r.qzc", std::vector<std::uint8_t>(c.bytes, 0x81));
        EXPECT_EQ(check(p, RawDataFile), c.bad) << c.bytes;
    }
    // 12-byte kinds: 20 records are 240 bytes.
    EXPECT_EQ(check(write("m.qzm", std::vector<std::uint8_t>(12 * 13 + 6, 0)), MMDFile), 1);
    EXPECT_EQ(check(write("m.qzm", std::vector<std::uint8_t>(12 * 20 + 6, 0)), MMDFile), 0);
    // An 18-byte file is not a whole number of 12-byte records.
    EXPECT_EQ(check(write("x.qzx", std::vector<std::uint8_t>(18, 0)), EvFile), 1);
}

TEST_F(CheckFileFormat, MissingFilesAndDirectoriesFail)
{
    // The loop relies on the kind codes being consecutive. It includes the pairs whose extension
    // does match, where the verdict must come from the failed opening.
    for (int16_t kind = MMDFile; kind <= RawDataFile; ++kind) {
        EXPECT_EQ(check(dir.file("missing.qzc"), kind), 1) << kind;
        EXPECT_EQ(check(dir.file("missing.kal"), kind), 1) << kind;
    }
    fs::create_directory(dir.path() / "folder.qzc");
    EXPECT_EQ(check(dir.file("folder.qzc"), RawDataFile), 1);
}

TEST_F(CheckFileFormat, CalibrationFilesReadAtMostFourLines)
{
    const std::string good = svx::formatSci(12.0L) + " " + svx::formatSci(5.0L) + "\r\n";
    const std::string adjacent = svx::formatSci(12.0L) + svx::formatSci(5.0L) + "\r\n";
    struct {
        const char* name;
        std::string text;
        int bad;
    } cases[] = {
        {"c.kal", good + adjacent + good, 0},
        {"c.KAL", good, 0},
        {"c.txt", good, 1},
        {"c.kal", "", 0},
        {"c.kal", "Mp volume\r\n" + good, 1},
        {"c.kal", good + "12.0 five\r\n", 1},
        {"c.kal", "12.0\r\n", 1},
        {"c.kal", good + good + good + good + "not a number\r\n", 0},
        {"c.kal", good + good + good + "not a number\r\n", 1},
        {"c.kal", "12,5\n13;4\n", 0},
        {"c.kal", "1e999 5\r\n", 1},
    };
    for (const auto& c : cases) {
        svxtest::writeText(dir.file(c.name), c.text);
        EXPECT_EQ(check(dir.file(c.name), CalibrationFile), c.bad) << c.name << ": " << c.text;
        fs::remove(dir.file(c.name));
    }
}

TEST_F(CheckFileFormat, OtherKindsLeaveBadUnchangedAndNullArgumentsAreReported)
{
    const std::string p = write("r.qzc", realBytes(2, 18));
    for (int16_t kind : {int16_t(0), int16_t(6), int16_t(-1), int16_t(1000)}) {
        // Several starting values show that the result is left alone and not set to some fixed
        // number.
        for (uint8_t before : {uint8_t(0), uint8_t(1), uint8_t(7)}) {
            uint8_t bad = before;
            CHECKFILEFORMAT(p.c_str(), kind, &bad);
            EXPECT_EQ(bad, before) << kind;
        }
    }
    // The null check comes before the result is preset to 1, so the 5 must survive.
    uint8_t bad = 5;
    CHECKFILEFORMAT(nullptr, RawDataFile, &bad);
    EXPECT_EQ(SVXFILT_LASTERROR(), SVX_ERR_ARGUMENT);
    EXPECT_EQ(bad, 5);
    CHECKFILEFORMAT(p.c_str(), RawDataFile, nullptr);
    EXPECT_EQ(SVXFILT_LASTERROR(), SVX_ERR_ARGUMENT);
    // A valid call after two refused ones must clear both the error code and its text.
    CHECKFILEFORMAT(p.c_str(), RawDataFile, &bad);
    EXPECT_EQ(SVXFILT_LASTERROR(), 0);
    EXPECT_STREQ(SVXFILT_LASTERRORTEXT(), "");
    EXPECT_EQ(bad, 0);
}

TEST_F(CheckFileFormat, IsExportedByNameFromTheSharedLibrary)
{
    // RTLD_NOW resolves the library's functions while loading, so a missing dependency fails here
    // and not at the first call. The lookups below use plain names and would miss C++-mangled
    // exports.
    void* lib = ::dlopen(SVXFILT_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    using Fn = void (*)(const char*, int16_t, uint8_t*);
    auto fn = reinterpret_cast<Fn>(::dlsym(lib, "CHECKFILEFORMAT"));
    ASSERT_NE(fn, nullptr);
    EXPECT_NE(::dlsym(lib, "SVXFILT_LASTERROR"), nullptr);
    EXPECT_NE(::dlsym(lib, "SVXFILT_LASTERRORTEXT"), nullptr);
    const std::string p = write("a.qzc", realBytes(3, 18));
    uint8_t bad = 9;
    fn(p.c_str(), RawDataFile, &bad);
    EXPECT_EQ(bad, 0);
    fn(dir.file("nothing.qzc").c_str(), RawDataFile, &bad);
    EXPECT_EQ(bad, 1);
    ::dlclose(lib);
}

}  // namespace
