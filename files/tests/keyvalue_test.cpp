/*
 * These tests fix how "key = value" files are read and updated in place. An update takes pairs of
 * a key and an optional value: a value replaces or appends a line, and nullopt removes it. The
 * tests compare the complete file text after an update, because lines that were not named must
 * survive byte for byte. They also cover missing files, a separate target, companions found
 * despite a different case, and refused input.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "files/core/keyvalue.h"
#include "tests/support/testsupport.h"

using namespace elvano::files;

namespace {

TEST(KeyValues, UpdateKeepsOtherKeysAndCommentsInPlace)
{
    svxtest::TempDir dir;
    const std::string p = dir.file("run.setx");
    svxtest::writeText(p, "# written by hand\r\ncalibration.model = poly3\r\nother.key=  7 \r\n");
    // The existing key is rewritten on its own line and the new one is appended at the end. The
    // uneven blanks around 7 stay in the file, though reading trims them.
    updateKeyValues(p, {{"calibration.model", "spline"}, {"mark-houwink.a", "0.7"}});
    EXPECT_EQ(svxtest::readText(p),
              "# written by hand\r\ncalibration.model = spline\r\nother.key=  7 \r\nmark-houwink.a = 0.7\r\n");
    const KeyValues kv = readKeyValues(p);
    EXPECT_EQ(kv.at("other.key"), "7");
    EXPECT_EQ(kv.at("calibration.model"), "spline");

    updateKeyValues(p, {{"other.key", std::nullopt}});
    EXPECT_FALSE(readKeyValue(p, "other.key"));
    EXPECT_EQ(readKeyValue(p, "mark-houwink.a").value_or(""), "0.7");
}

TEST(KeyValues, MissingFileIsEmptyAndAnEmptiedFileIsRemoved)
{
    svxtest::TempDir dir;
    const std::string p = dir.file("cal.kalx");
    // Reading a missing file gives an empty map instead of an error, so callers need not check for
    // it first.
    EXPECT_TRUE(readKeyValues(p).empty());
    updateKeyValues(p, {{"spreading.sigma", "0.25"}});
    ASSERT_TRUE(std::filesystem::exists(p));
    // Removing the last key deletes the file; no empty file is left behind.
    updateKeyValues(p, {{"spreading.sigma", std::nullopt}});
    EXPECT_FALSE(std::filesystem::exists(p));
}

// Updating into another file: the new one holds the old one's lines with the
// changes, the old one stays as it was; a missing source is an empty one.
TEST(KeyValues, UpdateIntoAnotherFileKeepsTheSource)
{
    svxtest::TempDir dir;
    const std::string from = dir.file("run.qzwx"), to = dir.file(".run.new.qzwx"), none = dir.file("none.qzwx");
    const std::string text = "# kept\r\nresult.mn = 1\r\nother.key = x\r\n";
    svxtest::writeText(from, text);
    updateKeyValuesFrom(from, to, {{"result.mn", "2"}, {"result.mw", "3"}});
    EXPECT_EQ(svxtest::readText(from), text);
    EXPECT_EQ(svxtest::readText(to), "# kept\r\nresult.mn = 2\r\nother.key = x\r\nresult.mw = 3\r\n");
    // The target still holds the result of the previous call. Its keys must not be merged in: the
    // text is built from the source alone, here from nothing.
    updateKeyValuesFrom(none, to, {{"result.mn", "4"}});
    EXPECT_EQ(svxtest::readText(to), "result.mn = 4\r\n");
    EXPECT_FALSE(std::filesystem::exists(none));
}

TEST(KeyValues, CompanionFoundWhateverTheCaseOfItsExtension)
{
    svxtest::TempDir dir;
    svxtest::writeText(dir.file("RUN.SETX"), "calibration.model = poly2\n");
    EXPECT_EQ(readKeyValue(dir.file("RUN.setx"), "calibration.model").value_or(""), "poly2");
    updateKeyValues(dir.file("RUN.setx"), {{"calibration.model", "poly4"}});
    // The update goes to the existing upper-case file, and the rewritten line ends in CRLF
    // although the original had a bare LF. The check after this one needs a file system that
    // distinguishes case.
    EXPECT_EQ(svxtest::readText(dir.file("RUN.SETX")), "calibration.model = poly4\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("RUN.setx")));
}

TEST(KeyValues, BadLinesAndKeysAreRefusedNamingThem)
{
    svxtest::TempDir dir;
    const std::string p = dir.file("bad.setx");
    // A key must not be empty, hold an upper-case letter or have an empty part between two dots.
    // The first bad line is named, counting from 1.
    const struct {
        const char* text;
        const char* detail;
    } cases[] = {
        {"a = 1\nno equals sign\n", "line 2 is not \"key = value\""},
        {"Upper = 1\n", "line 1 is not \"key = value\""},
        {" = 1\n", "line 1 is not \"key = value\""},
        {"a..b = 1\n", "line 1 is not \"key = value\""},
    };
    for (const auto& c : cases) {
        svxtest::writeText(p, c.text);
        try {
            readKeyValues(p);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const FileError& e) {
            EXPECT_EQ(e.detail(), c.detail) << c.text;
        }
    }
    svxtest::writeText(p, "a = 1\n");
    // Input is checked before anything is written. A line break inside a value would split it into
    // a second line, "2", which could not be read back.
    EXPECT_THROW(updateKeyValues(p, {{"bad key", "1"}}), FileError);
    EXPECT_THROW(updateKeyValues(p, {{"a", "1\n2"}}), FileError);
    EXPECT_EQ(svxtest::readText(p), "a = 1\n");
}

}  // namespace
