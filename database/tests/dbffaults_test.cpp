// Failures of the disk in the middle of an operation: whichever write,
// truncation, flush, close or rename fails, the operation either reports
// Error and leaves the table file exactly as it was, or reports success with
// the complete result; a failed Pack leaves no temporary file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

#include "database/core/dbftable.h"
#include "database/tests/dbftestutil.h"
#include "tests/support/testsupport.h"

using elvano::database::DbfTable;
using elvano::database::TrimRight;
using namespace dbftest;

namespace {

// Records 2 and 4 are marked as deleted and 1 and 3 are not, so Pack has records both to drop and
// to keep, and Delete and Recall each find a record whose mark they really change.
TableDef def()
{
    TableDef s;
    s.fields = {{"NAME", 'C', 6}, {"WERT", 'N', 6, 1}};
    s.records = {{false, {"A", "1.0"}}, {true, {"B", "2.0"}}, {false, {"C", "3.0"}}, {true, {"D", "4.0"}}};
    return s;
}

struct Operation {
    const char* name;
    int start;  // record made current before the operation
    std::function<void(DbfTable&)> run;
};

// The starting records are chosen so that the operations change something: Delete begins on an
// unmarked record, Recall on a marked one. The three inserts differ in how many records must move
// down to make room: three after record 1, one after record 3 and none after the last.
const Operation kOperations[] = {
    {"Append", 2, [](DbfTable& t) { t.Append(); }},
    {"Insert after 1", 1, [](DbfTable& t) { t.Insert(); }},
    {"Insert after 3", 3, [](DbfTable& t) { t.Insert(); }},
    {"Insert after last", 4, [](DbfTable& t) { t.Insert(); }},
    {"Delete", 1, [](DbfTable& t) { t.Delete(); }},
    {"Recall", 2, [](DbfTable& t) { t.Recall(); }},
    {"PutField C", 3, [](DbfTable& t) { t.PutField(1, "XYZ"); }},
    {"PutField N", 3, [](DbfTable& t) { t.PutField(2, "9.5"); }},
    {"Pack", 1, [](DbfTable& t) { t.Pack(); }},
};

// The parameter is the kind of file operation that fails and whether the failing write is a
// partial one.
class DbfFaults : public ::testing::TestWithParam<std::tuple<Op, bool>> {};

// Each operation runs once without a fault to learn how many calls of this kind it makes and what
// the file then holds. It is then repeated on a fresh table once per call, with the k-th one
// failing. With a total of 3, the runs fail call 1, 2 and 3 in turn.
TEST_P(DbfFaults, EveryFailingStepLeavesTheTableAsItWas)
{
    const auto [kind, partial] = GetParam();
    for (const auto& op : kOperations) {
        // First count the operations of this kind that a successful run makes.
        int total = 0;
        std::vector<std::uint8_t> after;
        {
            svxtest::TempDir dir;
            const std::string path = dir.file("t.qzd");
            svxtest::writeBytes(path, tableBytes(def()));
            auto fs = std::make_shared<FaultyFileSystem>();
            fs->kind = kind;
            DbfTable t(fs);
            ASSERT_TRUE(t.Open(path));
            t.GoTo(op.start);
            // Opening and positioning may use the file system too, so the counter starts again
            // here and covers the operation alone.
            fs->count = 0;
            op.run(t);
            ASSERT_FALSE(t.Error()) << op.name << ": " << t.ErrorText();
            // An operation that makes no call of this kind leaves a total of 0, and the fault loop
            // below is then not entered for it.
            total = fs->count;
            after = svxtest::readBytes(path);
        }
        for (int k = 1; k <= total; ++k) {
            SCOPED_TRACE(std::string(op.name) + ", failing operation " + std::to_string(k) + " of " +
                         std::to_string(total));
            svxtest::TempDir dir;
            const std::string path = dir.file("t.qzd");
            svxtest::writeBytes(path, tableBytes(def()));
            const auto before = svxtest::readBytes(path);
            auto fs = std::make_shared<FaultyFileSystem>();
            fs->kind = kind;
            fs->partialWrite = partial;
            DbfTable t(fs);
            ASSERT_TRUE(t.Open(path));
            t.GoTo(op.start);
            const std::string current = t.Record();
            // The counter must be reset before the fault is armed, at the same point as in the
            // counting run, or k would name a different call.
            fs->count = 0;
            fs->failAt = k;
            op.run(t);
            if (!t.Error()) {
                // The failure came after the operation was complete (closing
                // the replaced table's old handle): the result is whole.
                EXPECT_EQ(svxtest::readBytes(path), after);
                EXPECT_EQ(listDir(dir.path().string()), std::vector<std::string>{"t.qzd"});
                continue;
            }
            EXPECT_FALSE(t.ErrorText().empty());
            EXPECT_EQ(svxtest::readBytes(path), before);
            EXPECT_EQ(listDir(dir.path().string()), std::vector<std::string>{"t.qzd"});
            // The table is still open and consistent, and the record in memory unchanged.
            EXPECT_TRUE(t.IsOpen());
            EXPECT_EQ(t.RecordCount(), 4u);
            EXPECT_EQ(t.Record(), current);
            // Moving to the last record shows that the open table can still read from its file
            // after the failure, beyond the record it held in memory.
            t.GoTo(4);
            EXPECT_FALSE(t.Error());
            EXPECT_EQ(TrimRight(t.GetField(1)), "D");
            // The fault is disarmed before Close, so that the final check by a second table, on
            // the default file system, sees the effect of the failed operation and not of a second
            // fault.
            fs->failAt = 0;
            t.Close();
            DbfTable again;
            EXPECT_TRUE(again.Open(path)) << again.ErrorText();
        }
    }
}

std::string faultName(const ::testing::TestParamInfo<std::tuple<Op, bool>>& info)
{
    // The array is indexed by the numeric value of Op, so its order must follow the enumerators.
    // The suffix keeps the two write variants apart, since test names in a suite must be unique.
    static const char* names[] = {"Create", "Write", "Truncate", "Sync", "Close", "Replace"};
    return std::string(names[int(std::get<0>(info.param))]) + (std::get<1>(info.param) ? "Partial" : "");
}

// Partial failure is varied for writes alone; the other kinds run once each, which makes seven
// parameter sets.
INSTANTIATE_TEST_SUITE_P(Kinds, DbfFaults,
                         ::testing::Values(std::make_tuple(Op::Write, false), std::make_tuple(Op::Write, true),
                                           std::make_tuple(Op::Truncate, false), std::make_tuple(Op::Sync, false),
                                           std::make_tuple(Op::Close, false), std::make_tuple(Op::Create, false),
                                           std::make_tuple(Op::Replace, false)),
                         faultName);

TEST(DbfPackFaults, TemporaryFileThatCannotBeCreatedLeavesTheTableIntact)
{
    // A directory stands where the temporary file would go.
    svxtest::TempDir dir;
    const std::string path = dir.file("t.qzd");
    svxtest::writeBytes(path, tableBytes(def()));
    std::filesystem::create_directory(dir.file("t.$$$"));
    const auto before = svxtest::readBytes(path);
    DbfTable t;
    ASSERT_TRUE(t.Open(path));
    t.Pack();
    EXPECT_TRUE(t.Error());
    EXPECT_NE(t.ErrorText().find("t.$$$"), std::string::npos) << t.ErrorText();
    EXPECT_EQ(svxtest::readBytes(path), before);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("t.$$$")));
    EXPECT_EQ(t.RecordCount(), 4u);
    t.Close();
    EXPECT_EQ(svxtest::readBytes(path), before);
}

TEST(DbfPackFaults, ReadOnlyDirectory)
{
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    svxtest::TempDir dir;
    const auto sub = dir.path() / "ro";
    std::filesystem::create_directory(sub);
    const std::string path = (sub / "t.qzd").string();
    svxtest::writeBytes(path, tableBytes(def()));
    const auto before = svxtest::readBytes(path);
    // Without write permission on the directory no entry can be created or renamed in it, although
    // the table file itself may still be written. Open therefore succeeds and Pack fails.
    std::filesystem::permissions(sub, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    DbfTable t;
    ASSERT_TRUE(t.Open(path));
    t.Pack();
    EXPECT_TRUE(t.Error());
    t.Close();
    // Permissions are restored before the checks so that the directory can be listed and emptied
    // again.
    std::filesystem::permissions(sub, std::filesystem::perms::owner_all);
    EXPECT_EQ(svxtest::readBytes(path), before);
    EXPECT_EQ(listDir(sub.string()), std::vector<std::string>{"t.qzd"});
}

TEST(DbfCloseFaults, FailedDateStampIsReported)
{
    svxtest::TempDir dir;
    const std::string path = dir.file("t.qzd");
    svxtest::writeBytes(path, tableBytes(def()));
    auto fs = std::make_shared<FaultyFileSystem>();
    DbfTable t(fs);
    ASSERT_TRUE(t.Open(path));
    t.Delete();
    // Delete has already written its mark. Resetting the counter now makes the first counted call
    // fall into Close.
    fs->count = 0;
    fs->failAt = 1;
    t.Close();
    EXPECT_TRUE(t.Error());
    // A failed Close reports the error but still lets go of the table; the caller cannot try Close
    // again on it.
    EXPECT_FALSE(t.IsOpen());
    // The change itself was written at once and the table still opens.
    DbfTable again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_TRUE(again.IsDeleted());
}

}  // namespace
