/*
 * Checks how a sample path is split, how the paths of its companion files are formed, and how a
 * companion is found on disk. The tests of splitting, naming and extension comparison use made-up
 * paths and compare results directly. The lookup tests create files in a temporary directory and
 * tell them apart by spelling or by record count.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "files/core/family.h"
#include "files/core/fileio.h"
#include "files/core/rawdatafile.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using namespace elvano::files;

namespace {

TEST(Family, SplitsAtTheLastDotOfTheLastElement)
{
    // The rows cover the edges of the split: a dot in a directory is no extension
    // ("/data.v2/sample"), a leading dot leaves an empty name (".qzc"), and only the last of
    // several dots counts ("e.f.g" gives "e.f" and ".g").
    struct {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/data/run.qzc", "/data/", "run", ".qzc"},
        {"run.qzc", "", "run", ".qzc"},
        {"/data/run.1.qzc", "/data/", "run.1", ".qzc"},
        {"/data/polystyrene_standard_A.QZC", "/data/", "polystyrene_standard_A", ".QZC"},
        {"/data.v2/sample", "/data.v2/", "sample", ""},
        {"/data/.qzc", "/data/", "", ".qzc"},
        {"/a/b/c.d/e.f.g", "/a/b/c.d/", "e.f", ".g"},
    };
    for (const auto& c : cases) {
        const PathParts p = splitPath(c.path);
        EXPECT_EQ(p.directory, c.dir) << c.path;
        EXPECT_EQ(p.name, c.name) << c.path;
        EXPECT_EQ(p.extension, c.ext) << c.path;
    }
}

TEST(Family, CompanionsKeepDirectoryAndWholeNameAndWriteLowerCase)
{
    EXPECT_EQ(companionPath("/x/y z/run.qzc", ext::ElutionVolume), "/x/y z/run.qzx");
    // Only the extension is lowered; the name RUN keeps its case, since names are compared exactly
    // on lookup.
    EXPECT_EQ(companionPath("/x/RUN.QZC", ".QZX"), "/x/RUN.qzx");
    EXPECT_EQ(companionPath("/x/verylongsamplename.qzc", ext::Settings), "/x/verylongsamplename.set");
    EXPECT_EQ(companionPath("/x.y/sample", ext::RawData), "/x.y/sample.qzc");
    // Just the last extension is exchanged, so the inner ".2" survives and keeps numbered runs
    // apart.
    EXPECT_EQ(companionPath("/x/run.2.qzc", ext::ConcLimits), "/x/run.2.qze");
    // Two samples whose names share their first eight characters never share
    // a companion.
    EXPECT_NE(companionPath("/d/sample_0001.qzc", ext::LallsMass), companionPath("/d/sample_0002.qzc", ext::LallsMass));
    EXPECT_NE(companionPath("/d/run.1.qzc", ext::LallsMass), companionPath("/d/run.2.qzc", ext::LallsMass));
}

TEST(Family, ExtensionComparisonIgnoresCase)
{
    EXPECT_TRUE(hasExtension("/d/a.QZC", ".qzc"));
    EXPECT_TRUE(hasExtension("/d/a.qzc", ".QzC"));
    EXPECT_FALSE(hasExtension("/d/a.qzcx", ".qzc"));
    EXPECT_FALSE(hasExtension("/d/a.qzc.bak", ".qzc"));
    // The last element is "qzc" without a dot, so it has a name and no extension.
    EXPECT_FALSE(hasExtension("/d/qzc", ".qzc"));
}

TEST(Family, FindsAMemberWhateverTheCaseOfItsExtensionOnDisk)
{
    svxtest::TempDir dir;
    const std::string raw = dir.file("Sample_With_A_Long_Name.qzc");
    // Twelve bytes make one EV record, which the read further down confirms with a count of 1.
    svxtest::writeBytes(dir.file("Sample_With_A_Long_Name.QZX"), std::vector<std::uint8_t>(12, 0x81));
    const std::string found = existingCompanion(raw, ext::ElutionVolume);
    EXPECT_EQ(found, dir.file("Sample_With_A_Long_Name.QZX"));
    // The name itself is compared exactly.
    EXPECT_EQ(existingCompanion(dir.file("sample_with_a_long_name.qzc"), ext::ElutionVolume),
              dir.file("sample_with_a_long_name.qzx"));
    // Reading through the lower-case name reaches the upper-case file.
    EXPECT_EQ(elvano::files::readRecords<EV>(companionPath(raw, ext::ElutionVolume)).size(), 1u);
    // A lower-case spelling, once written, is preferred.
    svxtest::writeBytes(dir.file("Sample_With_A_Long_Name.qzx"), std::vector<std::uint8_t>(24, 0x81));
    // Both spellings now lie side by side; a file system that ignores case would hold them as one
    // file.
    EXPECT_EQ(existingCompanion(raw, ext::ElutionVolume), dir.file("Sample_With_A_Long_Name.qzx"));
    // Nothing on disk: the lower-case name to create.
    EXPECT_EQ(existingCompanion(raw, ext::Settings), dir.file("Sample_With_A_Long_Name.set"));
}

TEST(Family, SamplesInAnyDirectoryKeepTheirOwnCompanions)
{
    svxtest::TempDir dir;
    // A dot and a blank in the directory names check that neither disturbs the companion path.
    fs::create_directories(dir.path() / "lab.2026" / "week 51");
    const std::string a = (dir.path() / "lab.2026" / "week 51" / "PS_standard_run.1.qzc").string();
    const std::string b = (dir.path() / "lab.2026" / "week 51" / "PS_standard_run.2.qzc").string();
    // Four different record counts identify the files. If both samples led to the same companion,
    // the write of 9 records would replace the 7 and the first check below would fail.
    writeRawData(a, std::vector<SignalData>(3));
    writeRawData(b, std::vector<SignalData>(5));
    writeRawData(companionPath(a, ext::DesmearTrace), std::vector<SignalData>(7));
    writeRawData(companionPath(b, ext::DesmearTrace), std::vector<SignalData>(9));
    EXPECT_EQ(readRawData(existingCompanion(a, ext::DesmearTrace)).size(), 7u);
    EXPECT_EQ(readRawData(existingCompanion(b, ext::DesmearTrace)).size(), 9u);
    // Spells the name out, so the check does not lean on companionPath.
    EXPECT_TRUE(fs::exists(dir.path() / "lab.2026" / "week 51" / "PS_standard_run.1.qzz"));
}

}  // namespace
