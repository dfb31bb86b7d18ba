/*
 * Checks the search without its dialog: how a found file is written as a list line, which names a
 * mask takes, which entries of a folder tree are reported and in what order, and how a file is
 * started. The search tests build a Tree on disk, run searchFiles over it and collect what the
 * found hook receives. The tree mixes plain files with links, a loop and a pipe, so the expected
 * lists also pin down what has to be left out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "finder/core/filesearch.h"
#include "tests/support/testsupport.h"

using namespace elvano::finder;
namespace fs = std::filesystem;

namespace {

// The size is filled with dashes on the left to seven places, so 123 gives "----123", and the year
// keeps its last two digits, so 2001 gives 01. The attribute flags show as H, S, V, D and A in
// this order, with X for each one not set; the sixth place is X in every case.
TEST(FinderLine, ColumnsOfSizeDateAttributesAndPath)
{
    struct {
        std::uintmax_t size;
        int y, m, d;
        FileAttributes attrs;
        const char* line;
    } cases[] = {
        {123, 2026, 12, 22, {false, false, false, false, true}, "----123 12/22/26 XXXXAX /data/Run7.QZC"},
        {0, 2001, 1, 5, {}, "------0 01/05/01 XXXXXX /data/Run7.QZC"},
        {9999999, 1999, 10, 31, {true, false, false, false, true}, "9999999 10/31/99 HXXXAX /data/Run7.QZC"},
        // Ten million bytes and more take the room they need.
        {10000000, 2000, 2, 29, {}, "10000000 02/29/00 XXXXXX /data/Run7.QZC"},
        {123456789012, 2010, 7, 4, {true, true, true, true, true}, "123456789012 07/04/10 HSVDAX /data/Run7.QZC"},
    };
    for (const auto& c : cases) {
        FoundFile f;
        f.path = "/data/Run7.QZC";
        f.size = c.size;
        f.year = c.y;
        f.month = c.m;
        f.day = c.d;
        f.attributes = c.attrs;
        EXPECT_EQ(listLine(f, true), c.line);
        // Without file infos the line is the path alone, letter case kept.
        EXPECT_EQ(listLine(f, false), "/data/Run7.QZC");
    }
}

// A star also takes an empty run, so "*.qzc" matches ".qzc", while a question mark needs exactly
// one character, so "run?.qzc" rejects both "run.qzc" and "run77.qzc". "*." takes names without a
// dot. An empty mask or one with a slash matches none of the names tried.
TEST(FinderMask, WildcardsIgnoreCaseAndTakeNamesWithoutDot)
{
    struct {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "readme", true},
        {"*.*", "run.1.qzc", true},
        {"*.qzc", "RUN7.QZC", true},
        {"*.qzc", "run7.qzcx", false},
        {"*.QZC", "run7.qzc", true},
        {"run?.qzc", "run7.qzc", true},
        {"run?.qzc", "run77.qzc", false},
        {"run?.qzc", "run.qzc", false},
        {"*.", "readme", true},
        {"*.", "a.txt", false},
        {"*", "x", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"", "x", false},
        {"../*.*", "x", false},
        {"*/*", "x", false},
        {"*.qzc", ".qzc", true},
    };
    for (const auto& c : cases) EXPECT_EQ(maskMatches(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

struct Tree {
    svxtest::TempDir dir;
    // Initialised from dir, so it has to stay declared after it.
    fs::path root = dir.path();
    Tree()
    {
        svxtest::writeText((root / "a.qzc").string(), "12345");
        svxtest::writeText((root / "b.txt").string(), "b");
        svxtest::writeText((root / ".hidden.qzc").string(), "h");
        fs::create_directories(root / "sub" / "deeper");
        svxtest::writeText((root / "sub" / "c.qzc").string(), "c");
        svxtest::writeText((root / "sub" / "deeper" / "d.qzc").string(), "d");
        // A directory that matches the mask is searched, not listed.
        fs::create_directory(root / "dir.qzc");
        svxtest::writeText((root / "dir.qzc" / "e.qzc").string(), "e");
        // Links: to a file (listed), to nowhere, and back up the tree.
        fs::create_symlink(root / "sub" / "c.qzc", root / "link.qzc");
        fs::create_symlink(root / "missing", root / "dangling.qzc");
        fs::create_directory_symlink(root, root / "sub" / "loop.qzc");
        // A named pipe would block whoever opens it for reading.
        ::mkfifo((root / "pipe.qzc").c_str(), 0600);
    }
    // Returns the paths relative to root in the order they were reported, so tests can check the
    // order as well as the set. Only the found hook is set, which means the search also has to run
    // without the other hooks.
    std::vector<std::string> search(const std::string& mask, std::vector<FoundFile>* files = nullptr,
                                    SearchEnd* end = nullptr) const
    {
        std::vector<std::string> found;
        SearchHooks hooks;
        hooks.found = [&](const FoundFile& f) {
            found.push_back(f.path.lexically_relative(root).string());
            if (files) files->push_back(f);
        };
        const SearchEnd e = searchFiles(root, mask, hooks);
        if (end) *end = e;
        return found;
    }
};

TEST(FinderSearch, ListsReadableMatchingFilesDepthFirst)
{
    Tree t;
    SearchEnd end{};
    std::vector<std::string> found = t.search("*.qzc", nullptr, &end);
    EXPECT_EQ(end, SearchEnd::Completed);
    // A name that was not found gets the position found.size(), so a missing later file would
    // still pass the order checks. The comparison of the whole list at the end catches that case.
    const auto pos = [&](const std::string& name) {
        return std::find(found.begin(), found.end(), name) - found.begin();
    };
    // The files of a directory come before those of its subdirectories.
    EXPECT_LT(pos("sub/c.qzc"), pos("sub/deeper/d.qzc"));
    for (const char* top : {"a.qzc", ".hidden.qzc", "link.qzc"}) {
        EXPECT_LT(pos(top), pos("sub/c.qzc")) << top;
        EXPECT_LT(pos(top), pos("dir.qzc/e.qzc")) << top;
    }
    // Sorting destroys the search order, so it has to come after the position checks. The order
    // between sibling folders is left open this way.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{".hidden.qzc", "a.qzc", "dir.qzc/e.qzc", "link.qzc", "sub/c.qzc",
                                               "sub/deeper/d.qzc"}));
}

TEST(FinderSearch, EntriesCarrySizeDateAndAttributes)
{
    Tree t;
    // 3 February 2001, noon local time.
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so 101 and 1 mean February 2001. With tm_isdst
    // at -1, mktime works out itself whether summer time applies.
    tm.tm_year = 101;
    tm.tm_mon = 1;
    tm.tm_mday = 3;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    // The first value is the access time, the second the modification time. Both are the same, so
    // the test does not depend on which of them the search reads.
    const timeval times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ASSERT_EQ(::utimes((t.root / "a.qzc").c_str(), times), 0);
    std::vector<FoundFile> files;
    t.search("*.qzc", &files);
    // Looks up by file name without the folder, which works because the names in the tree differ.
    // The name has to be among the results, since the iterator is dereferenced directly.
    const auto byName = [&](const std::string& name) {
        return *std::find_if(files.begin(), files.end(), [&](const FoundFile& f) { return f.path.filename() == name; });
    };
    const FoundFile a = byName("a.qzc");
    EXPECT_EQ(a.size, 5u);
    EXPECT_EQ(a.year, 2001);
    EXPECT_EQ(a.month, 2);
    EXPECT_EQ(a.day, 3);
    EXPECT_EQ(attributeText(a.attributes), "XXXXAX");
    EXPECT_EQ(attributeText(byName(".hidden.qzc").attributes), "HXXXAX");
    EXPECT_EQ(a.path, t.root / "a.qzc");
}

TEST(FinderSearch, MaskThatMatchesNothingFindsNothing)
{
    Tree t;
    EXPECT_TRUE(t.search("*.xyz").empty());
    EXPECT_TRUE(t.search("").empty());
    // Every regular file, in any folder, for "*.*".
    EXPECT_EQ(t.search("*.*").size(), 7u);
}

TEST(FinderSearch, KeepGoingFalseStopsTheSearch)
{
    Tree t;
    int found = 0, asked = 0;
    SearchHooks hooks;
    hooks.found = [&](const FoundFile&) { ++found; };
    // Says yes on the first call and for as long as nothing was found, then no on the next call
    // after the first hit. Entries that are not listed may therefore come first, and the count of
    // 1 shows that the hook is asked again before a second file is reported.
    hooks.keepGoing = [&] { return ++asked <= 1 || found == 0; };
    EXPECT_EQ(searchFiles(t.root, "*.*", hooks), SearchEnd::Stopped);
    EXPECT_EQ(found, 1);
}

TEST(FinderSearch, UnreadableOrMissingStartFindsNothing)
{
    svxtest::TempDir dir;
    SearchHooks hooks;
    int found = 0;
    hooks.found = [&](const FoundFile&) { ++found; };
    // A start that cannot be walked ends as Completed with no files; Stopped is what the search
    // returns when keepGoing says no.
    EXPECT_EQ(searchFiles(dir.path() / "missing", "*.*", hooks), SearchEnd::Completed);
    svxtest::writeText(dir.file("plain"), "x");
    EXPECT_EQ(searchFiles(dir.path() / "plain", "*.*", hooks), SearchEnd::Completed);
    EXPECT_EQ(found, 0);
}

TEST(FinderSearch, KernelFileSystemsAreVirtual)
{
    EXPECT_TRUE(isVirtualFileSystem("/proc"));
    EXPECT_TRUE(isVirtualFileSystem("/proc/self"));
    EXPECT_TRUE(isVirtualFileSystem("/dev"));
    // /sys may not be mounted, for instance in a container, so it is checked only where it exists.
    if (fs::exists("/sys/kernel")) {
        EXPECT_TRUE(isVirtualFileSystem("/sys/kernel"));
    }
    svxtest::TempDir dir;
    EXPECT_FALSE(isVirtualFileSystem(dir.path()));
    // The root has to count as a real file system, because "/" is where the dialog starts by
    // default.
    EXPECT_FALSE(isVirtualFileSystem("/"));
}

TEST(FinderStart, ExecutablesStartDirectlyOthersByAssociation)
{
    svxtest::TempDir dir;
    svxtest::writeText(dir.file("tool"), "#!/bin/sh\n");
    fs::permissions(dir.file("tool"), fs::perms::owner_all);
    svxtest::writeText(dir.file("notes.txt"), "x");
    // The permissions are set explicitly so that no execute bit is left, whatever the umask of the
    // test run.
    fs::permissions(dir.file("notes.txt"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(startKindOf(dir.file("tool")), StartKind::Program);
    EXPECT_EQ(startKindOf(dir.file("notes.txt")), StartKind::Association);
    // A folder is never a program, whatever its permissions.
    EXPECT_EQ(startKindOf(dir.path()), StartKind::Association);
}

}  // namespace
