/*
 * These tests fix the binary layout of the record files and the way their errors are reported.
 * Records are written through the typed writers, then checked by file size, by single bytes and by
 * reading them back. Damaged, missing and oversized files must give the right error kind. The last
 * two tests make writing fail, once through directory permissions and once through a process
 * limit, and check that the old file survives and no temporary file remains.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/core/evfile.h"
#include "files/core/histogramfile.h"
#include "files/core/lallsfile.h"
#include "files/core/limitsfile.h"
#include "files/core/mmdfile.h"
#include "files/core/rawdatafile.h"
#include "files/core/tracefile.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using namespace elvano::files;

namespace {

// The bytes of a Real as the file holds them.
std::vector<std::uint8_t> bytesOf(const Real& r) { return {r.b, r.b + 6}; }

// Runs f and returns the kind of the FileError it throws. If nothing is thrown, the test is
// already marked as failed before Open is returned, so a caller that expects Open cannot pass by
// accident. Other exceptions are not caught here.
template <class F>
FileErrorKind errorKind(F&& f)
{
    try {
        f();
    } catch (const FileError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no FileError";
    return FileErrorKind::Open;
}

TEST(Records, RawDataIsAPlainSequenceOf18ByteRecords)
{
    svxtest::TempDir dir;
    const std::string path = dir.file("s.qzc");
    const std::vector<SignalData> recs = {{Real(20.0), Real(250.0), Real(-1.5)}, {Real(20.05), Real(0.0), Real(1e30)}};
    writeRawData(path, recs);
    const auto bytes = svxtest::readBytes(path);
    // A record is three Reals of 6 bytes, so two records take 2 * 18 = 36 bytes with no header and
    // no padding.
    ASSERT_EQ(bytes.size(), 36u);
    // 20.0 is 85 00 00 00 00 20, 250.0 is 88 00 00 00 00 7A.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 6),
              (std::vector<std::uint8_t>{0x85, 0, 0, 0, 0, 0x20}));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 6, bytes.begin() + 12),
              (std::vector<std::uint8_t>{0x88, 0, 0, 0, 0, 0x7A}));
    // The second record starts at byte 18 and its third value at 18 + 12 = 30, so these are the
    // last six bytes of the file.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 30, bytes.end()), bytesOf(Real(1e30)));
    const auto back = readRawData(path);
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(back[i].x.identical(recs[i].x));
        EXPECT_TRUE(back[i].y.identical(recs[i].y));
        EXPECT_TRUE(back[i].z.identical(recs[i].z));
    }
}

TEST(Records, EveryBinaryMemberRoundTripsWithItsRecordSize)
{
    svxtest::TempDir dir;
    const std::string base = dir.file("m");
    std::vector<EV> ev = {{Real(10.5), Real(0.25)}, {Real(10.55), Real(-0.125)}, {Real(10.6), Real(3.0)}};
    writeEvFile(base + ".qzx", ev);
    writeLallsFile(base + ".qzy", std::vector<Lalls>{{Real(1.0), Real(2.0)}});
    writeMmdFile(base + ".qzm", std::vector<MMD>{{Real(11.5), Real(0.5)}, {Real(12.0), Real(0.25)}});
    writeDesmearTrace(base + ".qzz", std::vector<SignalData>(4));
    writeHistogram(base + ".qza", std::vector<BaseLineData>{{1, 3, Real(0.5)}, {2, -7, Real(1.5)}});
    writeLimits(base + ".qze", grenzen{Real(0.0), Real(16.0), Real(21.0), Real(25.0)});
    // The sizes follow from 6 bytes per Real: three pairs give 3 * 12 = 36, four triples 4 * 18 =
    // 72 and the four limits 24. A histogram record has two 16-bit integers and one Real, so two
    // of them give 2 * 10 = 20.
    EXPECT_EQ(fs::file_size(base + ".qzx"), 36u);
    EXPECT_EQ(fs::file_size(base + ".qzy"), 12u);
    EXPECT_EQ(fs::file_size(base + ".qzm"), 24u);
    EXPECT_EQ(fs::file_size(base + ".qzz"), 72u);
    EXPECT_EQ(fs::file_size(base + ".qza"), 20u);
    EXPECT_EQ(fs::file_size(base + ".qze"), 24u);

    const auto evBack = readEvFile(base + ".qzx");
    ASSERT_EQ(evBack.size(), 3u);
    EXPECT_EQ(evBack[1].y.value(), -0.125L);
    const auto h = readHistogram(base + ".qza");
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[1].Nr, 2);
    EXPECT_EQ(h[1].Anzahl, -7);
    EXPECT_EQ(h[1].Median.value(), 1.5L);
    // Nr and Anzahl are little-endian 16-bit integers.
    const auto hb = svxtest::readBytes(base + ".qza");
    // The second record starts at byte 10. Its number 2 is stored as 02 00, and -7 is FFF9 in
    // two's complement, stored as F9 FF.
    EXPECT_EQ(hb[10], 2);
    EXPECT_EQ(hb[11], 0);
    EXPECT_EQ(hb[12], 0xF9);
    EXPECT_EQ(hb[13], 0xFF);
    const grenzen g = readLimits(base + ".qze");
    EXPECT_EQ(g.gr2.value(), 16.0L);
    EXPECT_EQ(g.gr4.value(), 25.0L);

    // Through curves.
    Mess v, e;
    // The curve version returns the number of points and fills from first() on. Curves are indexed
    // from 1, so the third point is v[3].
    EXPECT_EQ(readEvFile(base + ".qzx", v.first(), e.first()), 3);
    EXPECT_EQ(v[3].value(), Real(10.6).value());
    EXPECT_EQ(e[3].value(), 3.0L);
    // The count argument limits what is written: two of the three points, 2 * 12 = 24 bytes.
    writeMmdFile(base + ".pex", v.first(), e.first(), 2);
    EXPECT_EQ(fs::file_size(base + ".pex"), 24u);
    EXPECT_EQ(readMmdFile(base + ".pex").size(), 2u);
}

TEST(Records, ShortRecordsCapacityAndMissingFilesAreErrors)
{
    svxtest::TempDir dir;
    const std::string path = dir.file("bad.qzx");
    // Three whole records and 5 bytes over, 41 in all. The incomplete tail makes the whole file an
    // error; the three good records are not returned.
    svxtest::writeBytes(path, std::vector<std::uint8_t>(12 * 3 + 5, 0x81));
    EXPECT_EQ(errorKind([&] { readEvFile(path); }), FileErrorKind::Read);
    EXPECT_EQ(errorKind([&] { readEvFile(dir.file("none.qzx")); }), FileErrorKind::Open);
    EXPECT_EQ(errorKind([&] { readLimits(dir.file("none.qze")); }), FileErrorKind::Open);
    // The limits are one record of fixed size, so 23 of 24 bytes is an error and so is an empty
    // file. A run, in contrast, may be empty, as the end of this test shows.
    svxtest::writeBytes(dir.file("short.qze"), std::vector<std::uint8_t>(23, 0));
    EXPECT_EQ(errorKind([&] { readLimits(dir.file("short.qze")); }), FileErrorKind::Read);
    svxtest::writeBytes(dir.file("empty.qze"), {});
    EXPECT_EQ(errorKind([&] { readLimits(dir.file("empty.qze")); }), FileErrorKind::Read);
    // A directory is not a member.
    fs::create_directory(dir.path() / "d.qzc");
    EXPECT_EQ(errorKind([&] { readRawData(dir.file("d.qzc")); }), FileErrorKind::Open);

    // Capacity: exactly the limit loads, one more is refused.
    writeHistogram(dir.file("h.qza"), std::vector<BaseLineData>(HistogramCapacity));
    EXPECT_EQ(readHistogram(dir.file("h.qza")).size(), HistogramCapacity);
    writeHistogram(dir.file("h.qza"), std::vector<BaseLineData>(HistogramCapacity + 1));
    EXPECT_EQ(errorKind([&] { readHistogram(dir.file("h.qza")); }), FileErrorKind::Capacity);
    // The writer does not apply the capacity; the reader does, by default. A caller of the vector
    // version can raise the limit, and the same file then loads.
    writeEvFile(dir.file("big.qzx"), std::vector<EV>(MessCapacity + 1));
    EXPECT_EQ(errorKind([&] { readEvFile(dir.file("big.qzx")); }), FileErrorKind::Capacity);
    EXPECT_EQ(readEvFile(dir.file("big.qzx"), MessCapacity + 1).size(), std::size_t(MessCapacity + 1));
    Mess v, e;
    // The curve version refuses the file even though the limit passed would admit it, so a
    // caller's limit cannot raise the capacity of a curve.
    EXPECT_EQ(errorKind([&] { readEvFile(dir.file("big.qzx"), v.first(), e.first(), MessCapacity + 1); }),
              FileErrorKind::Capacity);

    // An empty file is an empty member.
    svxtest::writeBytes(dir.file("e.qzc"), {});
    EXPECT_TRUE(readRawData(dir.file("e.qzc")).empty());
}

TEST(Records, ErrorsCarryTheAbiCodes)
{
    EXPECT_EQ(FileError(FileErrorKind::Open, "p", "x").code(), SVX_ERR_FILE_OPEN);
    EXPECT_EQ(FileError(FileErrorKind::Read, "p", "x").code(), SVX_ERR_FILE_READ);
    // Read and Format share one code, so a caller that sees just the code cannot tell a damaged
    // layout from a failed read.
    EXPECT_EQ(FileError(FileErrorKind::Format, "p", "x").code(), SVX_ERR_FILE_READ);
    EXPECT_EQ(FileError(FileErrorKind::Write, "p", "x").code(), SVX_ERR_FILE_WRITE);
    EXPECT_EQ(FileError(FileErrorKind::Capacity, "p", "x").code(), SVX_ERR_CAPACITY);
    EXPECT_STREQ(FileError(FileErrorKind::Open, "/d/a.qzx", "cannot open").what(), "/d/a.qzx: cannot open");
}

TEST(Records, AWriteReplacesTheFileWholeAndAFailedWriteKeepsTheOldOne)
{
    svxtest::TempDir dir;
    const std::string path = dir.file("s.qzx");
    writeEvFile(path, std::vector<EV>(10));
    writeEvFile(path, std::vector<EV>(2));
    EXPECT_EQ(fs::file_size(path), 24u);  // truncated, not overwritten in place
    // A name as long as the file system allows still gets its temporary file.
    const std::string longName = dir.file(std::string(250, 'n') + ".qzx");
    // The name has 250 + 4 = 254 characters. With the usual limit of 255, a temporary name made by
    // appending a suffix to it would be too long.
    writeEvFile(longName, std::vector<EV>(1));
    EXPECT_EQ(fs::file_size(longName), 12u);

    // A directory that cannot be written: the old file stays and no
    // temporary file is left.
    const fs::path ro = dir.path() / "ro";
    fs::create_directory(ro);
    const std::string old = (ro / "x.qzx").string();
    writeEvFile(old, std::vector<EV>(3));
    ::chmod(ro.c_str(), 0555);
    const bool canStillWrite = ::access(ro.c_str(), W_OK) == 0;  // root ignores modes
    // Where the mode bits do not stop the process, the write would succeed, so the failure is not
    // tested. The mode is set back afterwards in either case, so that the directory can be written
    // and cleared again.
    if (!canStillWrite) {
        EXPECT_EQ(errorKind([&] { writeEvFile(old, std::vector<EV>(1)); }), FileErrorKind::Open);
        EXPECT_EQ(fs::file_size(old), 36u);
    }
    ::chmod(ro.c_str(), 0755);
    // A write into a missing directory fails cleanly.
    EXPECT_EQ(errorKind([&] { writeEvFile(dir.file("nodir/x.qzx"), std::vector<EV>(1)); }), FileErrorKind::Open);
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(ro)) {
        (void)e;
        ++entries;
    }
    // The one entry is x.qzx; a temporary file left by the refused write would make it two.
    EXPECT_EQ(entries, 1u);
}

TEST(Records, AWriteThatRunsOutOfSpaceLeavesTheOldFile)
{
    // A file-size limit on the process makes the write fail part-way, as a
    // full disk does.
    svxtest::TempDir dir;
    const std::string path = dir.file("keep.qzc");
    writeRawData(path, std::vector<SignalData>(5, SignalData{Real(1.0), Real(2.0), Real(3.0)}));
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct sigaction ign {
    }, prev{};
    // By default SIGXFSZ ends the process. While it is ignored, a write past the limit returns an
    // error instead, which the writer can report.
    ign.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ign, &prev);
    struct rlimit lim = old;
    // Lowering just the soft limit lets an ordinary process raise it again afterwards. Ten records
    // need 180 bytes, so the write breaks off at 50.
    lim.rlim_cur = 50;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lim), 0);
    // The kind is stored and checked after limit and signal handling are restored, so that the
    // limit does not affect the output of a failed check.
    FileErrorKind k = errorKind([&] { writeRawData(path, std::vector<SignalData>(10)); });
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &prev, nullptr);
    EXPECT_EQ(k, FileErrorKind::Write);
    const auto back = readRawData(path);
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[4].z.value(), 3.0L);
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    // The partly written temporary file must be gone, leaving the five old records as the one file
    // in the directory.
    EXPECT_EQ(entries, 1u);
}

}  // namespace
