// The table engine against tables written byte by byte by the test's own
// writer: opening and its checks, moving, reading and writing fields,
// appending, inserting, marking, packing and the date stamp.
#include <gtest/gtest.h>

#include <filesystem>

#include "database/core/dbfcodepage.h"
#include "database/core/dbftable.h"
#include "database/tests/dbftestutil.h"
#include "tests/support/testsupport.h"

using elvano::database::DbfTable;
using elvano::database::TrimRight;
using namespace dbftest;

namespace {

// The table has one field of each accepted type and three unmarked records. Tests change a copy of
// this description and compare the file with the bytes built from it, so an expected file does not
// come from the engine itself.
TableDef sampleTable()
{
    TableDef s;
    s.fields = {{"PROBE", 'C', 10}, {"DATUM", 'D', 8}, {"OK", 'L', 1}, {"MW", 'N', 8, 2}, {"NOTIZ", 'M', 10}};
    s.records = {
        {false, {"PS-1", "19960305", "T", "12.50", "1"}},
        {false, {"PMMA-2", "19991231", "F", "-3.25", ""}},
        {false, {"PS-3", "20000229", "?", "1000.00", "17"}},
    };
    return s;
}

class DbfTableTest : public ::testing::Test {
protected:
    // The directory must be declared before the path, because members are initialized in order of
    // declaration and the path is built from it.
    svxtest::TempDir dir;
    std::string path = dir.file("messung.qzd");

    void write(const TableDef& s) { svxtest::writeBytes(path, tableBytes(s)); }
    std::vector<std::uint8_t> bytes() const { return svxtest::readBytes(path); }
    // An ASSERT in a helper leaves the helper alone. The calling test runs on after a failed open,
    // and its own checks then fail as well.
    void openSample(DbfTable& t)
    {
        write(sampleTable());
        ASSERT_TRUE(t.Open(path)) << t.ErrorText();
    }
};

// The raw bytes of record k (1-based) in a table file described by s.
std::string recordBytes(const std::vector<std::uint8_t>& file, const TableDef& s, int k)
{
    // Records lie back to back after the header. In the sample table a record takes 38 bytes, so
    // record 3 begins 76 bytes after the end of the header.
    const std::size_t at = headerSize(s) + std::size_t(k - 1) * recordSize(s);
    return std::string(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + recordSize(s)));
}

TEST_F(DbfTableTest, OpenReadsLayoutAndFirstRecord)
{
    DbfTable t;
    openSample(t);
    EXPECT_FALSE(t.Error());
    EXPECT_FALSE(t.Modified());
    EXPECT_EQ(t.RecordCount(), 3u);
    // The leading 1 is the deletion mark that stands before the fields; the sum is 38.
    EXPECT_EQ(t.RecordSize(), 1 + 10 + 8 + 1 + 8 + 10);
    EXPECT_EQ(t.RecordNumber(), 1u);
    ASSERT_EQ(t.FieldCount(), 5);
    const char* names[] = {"PROBE", "DATUM", "OK", "MW", "NOTIZ"};
    const char types[] = {'C', 'D', 'L', 'N', 'M'};
    const int lengths[] = {10, 8, 1, 8, 10};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(t.FieldName(i), names[i - 1]);
        EXPECT_EQ(t.FieldType(i), types[i - 1]);
        EXPECT_EQ(t.FieldLength(i), lengths[i - 1]);
    }
    EXPECT_EQ(t.FieldDecimals(4), 2);
    // Fields come back as display text at full width: character fields keep their trailing blanks,
    // numbers their leading ones. A date is turned from 19960305 into 05.03.1996, and a memo field
    // shows a fixed word instead of its number.
    EXPECT_EQ(t.GetField(1), "PS-1      ");
    EXPECT_EQ(t.GetField(2), "05.03.1996");
    EXPECT_EQ(t.GetField(3), "T");
    EXPECT_EQ(t.GetField(4), "   12.50");
    EXPECT_EQ(t.GetField(5), "Memo");
    EXPECT_FALSE(t.IsDeleted());
    // Unlike a date field, the header date is shown without leading zeros.
    EXPECT_EQ(t.LastUpdate(), "5.3.1996");
    // The name is the full path in upper case.
    std::string upper = std::filesystem::absolute(path).string();
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(t.FileName(), upper);
}

TEST_F(DbfTableTest, BadFieldNumbersSetError)
{
    DbfTable t;
    openSample(t);
    // The numbers are one below the first field, one past the last and a negative one. Field
    // numbers start at 1.
    for (int i : {0, 6, -1}) {
        EXPECT_EQ(t.GetField(i), "");
        EXPECT_TRUE(t.Error()) << i;
        t.FieldName(i);
        EXPECT_TRUE(t.Error());
        t.FieldType(i);
        EXPECT_TRUE(t.Error());
        t.FieldLength(i);
        EXPECT_TRUE(t.Error());
        t.PutField(i, "x");
        EXPECT_TRUE(t.Error());
        t.Find(i, "x");
        EXPECT_TRUE(t.Error());
    }
    // The copy is taken after the failed calls, so the comparison concerns Close: with nothing
    // changed it must not write the date stamp.
    const auto before = bytes();
    t.Close();
    EXPECT_EQ(bytes(), before);
}

TEST_F(DbfTableTest, OpenRefusesWhatIsNotAPlainDbaseThreeTable)
{
    // Each case starts from a valid table and breaks one rule, keeping the other sizes consistent
    // where it can. The expected word in the error text then shows that the intended check refused
    // the file and not an earlier one.
    const auto good = tableBytes(sampleTable());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        const char* reason;  // a word of the error text
    };
    std::vector<Case> cases;
    auto longer = good;
    // The length must be exactly the header, the records and one closing byte. One byte more is
    // refused just like one byte less.
    longer.push_back(0x1A);
    cases.push_back({"one byte too long", longer, "bytes"});
    auto shorter = good;
    shorter.pop_back();
    cases.push_back({"one byte too short", shorter, "bytes"});
    cases.push_back({"empty file", {}, "shorter"});
    // The first 32 bytes are the fixed part of the header; the field descriptors and the records
    // it announces are gone.
    cases.push_back({"only a header", std::vector<std::uint8_t>(good.begin(), good.begin() + 32), "bytes"});
    {
        // A later variant: 263 more header bytes after the terminator, sizes consistent.
        auto v = good;
        // Bytes 8 and 9 hold the header size, low byte first. The header of the sample takes 32 +
        // 5 * 32 + 1 = 193 bytes; with 263 more it is 456, stored as 0xC8 0x01.
        const std::uint16_t hs = std::uint16_t(headerSize(sampleTable()) + 263);
        v.insert(v.begin() + headerSize(sampleTable()), 263, 0);
        v[8] = std::uint8_t(hs & 0xFF);
        v[9] = std::uint8_t(hs >> 8);
        cases.push_back({"header with a backlink", v, "header size"});
    }
    {
        TableDef s = sampleTable();
        s.fields[3].type = 'F';
        cases.push_back({"float field", tableBytes(s), "type"});
    }
    {
        TableDef s = sampleTable();
        s.fields[1].length = 6;
        // The values are shortened along with the field, so that the record and file sizes still
        // agree and the date width alone is wrong.
        for (auto& r : s.records) r.values[1] = "199601";
        cases.push_back({"date of length 6", tableBytes(s), "date"});
    }
    {
        auto v = good;
        // The last byte of the header ends the list of field descriptors.
        v[headerSize(sampleTable()) - 1] = 0x00;
        cases.push_back({"no terminator", v, "terminator"});
    }
    {
        // Record size one larger than the fields, file size matching it.
        TableDef s = sampleTable();
        // Without records the file length does not depend on the record size, so the header can
        // claim 39 instead of 38 without the length check failing first.
        s.records.clear();
        auto v = tableBytes(s);
        v[10] = std::uint8_t(recordSize(s) + 1);
        cases.push_back({"record size not the sum of the fields", v, "record size"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        svxtest::writeBytes(path, c.file);
        DbfTable t;
        EXPECT_FALSE(t.Open(path));
        EXPECT_TRUE(t.Error());
        EXPECT_FALSE(t.IsOpen());
        EXPECT_NE(t.ErrorText().find(c.reason), std::string::npos) << t.ErrorText();
        t.Close();
        // Refused, never repaired.
        EXPECT_EQ(bytes(), c.file);
    }
    DbfTable t;
    // One object is used for both failed opens; neither a missing file nor a directory may be
    // taken for a table.
    EXPECT_FALSE(t.Open(dir.file("missing.qzd")));
    EXPECT_TRUE(t.Error());
    EXPECT_FALSE(t.Open(dir.path().string()));
    EXPECT_TRUE(t.Error());
}

TEST_F(DbfTableTest, MovingThroughTheRecords)
{
    DbfTable t;
    openSample(t);
    t.Next();
    EXPECT_FALSE(t.Error());
    EXPECT_EQ(t.RecordNumber(), 2u);
    EXPECT_EQ(TrimRight(t.GetField(1)), "PMMA-2");
    t.Last();
    EXPECT_EQ(t.RecordNumber(), 3u);
    EXPECT_FALSE(t.AtEnd());
    // Next at the last record keeps it and fails.
    t.Next();
    EXPECT_TRUE(t.Error());
    EXPECT_EQ(t.RecordNumber(), 3u);
    EXPECT_EQ(TrimRight(t.GetField(1)), "PS-3");
    EXPECT_TRUE(t.AtEnd());
    t.Next();
    EXPECT_TRUE(t.Error());
    EXPECT_EQ(t.RecordNumber(), 3u);
    // GoTo outside 1..count fails and nothing moves.
    t.GoTo(2);
    // The values are one past the end, zero, negative and too large for 32 bits. The record in
    // memory must stay along with the number, so the field is read again after each attempt.
    for (std::int64_t n : {std::int64_t(4), std::int64_t(0), std::int64_t(-1), std::int64_t(1) << 40}) {
        t.GoTo(n);
        EXPECT_TRUE(t.Error()) << n;
        EXPECT_EQ(t.RecordNumber(), 2u);
        EXPECT_EQ(TrimRight(t.GetField(1)), "PMMA-2");
    }
    t.First();
    EXPECT_FALSE(t.Error());
    EXPECT_EQ(t.RecordNumber(), 1u);
}

TEST_F(DbfTableTest, EmptyTable)
{
    TableDef s = sampleTable();
    s.records.clear();
    write(s);
    const auto before = bytes();
    DbfTable t;
    ASSERT_TRUE(t.Open(path)) << t.ErrorText();
    EXPECT_EQ(t.RecordCount(), 0u);
    // Record number 0 means that there is no current record. An empty table does not count as
    // being at its end.
    EXPECT_EQ(t.RecordNumber(), 0u);
    EXPECT_FALSE(t.AtEnd());
    t.First();
    EXPECT_TRUE(t.Error());
    t.Last();
    EXPECT_TRUE(t.Error());
    t.Next();
    EXPECT_TRUE(t.Error());
    EXPECT_EQ(t.RecordNumber(), 0u);
    t.Delete();
    EXPECT_TRUE(t.Error());
    t.PutField(1, "X");
    EXPECT_TRUE(t.Error());
    t.Find(1, "");
    EXPECT_TRUE(t.Error());
    // With no current record there is no buffer to blank out: fields read as empty strings and not
    // as blanks of the field's width.
    t.ClearRecord();
    EXPECT_EQ(t.GetField(1), "");
    EXPECT_EQ(t.GetField(2), "");
    EXPECT_FALSE(t.IsDeleted());
    EXPECT_FALSE(t.Modified());
    t.Close();
    EXPECT_EQ(bytes(), before);
}

TEST_F(DbfTableTest, AppendWritesABlankRecordAndTheCountAtOnce)
{
    DbfTable t;
    openSample(t);
    t.Append();
    EXPECT_FALSE(t.Error());
    EXPECT_TRUE(t.Modified());
    EXPECT_EQ(t.RecordCount(), 4u);
    EXPECT_EQ(t.RecordNumber(), 4u);
    EXPECT_EQ(t.GetField(1), std::string(10, ' '));
    TableDef expected = sampleTable();
    // A record without values stands for blank fields. The comparison covers the header as well,
    // so it also shows that the count is updated and the date is still the old one before Close.
    expected.records.push_back({false, {}});
    // Already before Close the file is a complete table of four records.
    EXPECT_EQ(bytes(), tableBytes(expected));
    // A second table can open the file while the first still holds it. Open compares the count
    // with the file length, so this fails if either of them has not yet been written.
    DbfTable other;
    EXPECT_TRUE(other.Open(path)) << other.ErrorText();
    other.Close();
    // The appended record takes fields.
    t.PutField(1, "NEU");
    EXPECT_FALSE(t.Error());
    expected.records.back().values = {"NEU"};
    EXPECT_EQ(bytes(), tableBytes(expected));
}

TEST_F(DbfTableTest, InsertPutsABlankRecordAfterTheCurrentOne)
{
    const TableDef base = sampleTable();
    // The three positions cover an insert with two, one and no records behind it. The last one
    // amounts to an append.
    for (int current = 1; current <= 3; ++current) {
        SCOPED_TRACE(current);
        write(base);
        DbfTable t;
        ASSERT_TRUE(t.Open(path));
        t.GoTo(current);
        t.Insert();
        EXPECT_FALSE(t.Error()) << t.ErrorText();
        EXPECT_EQ(t.RecordCount(), 4u);
        EXPECT_EQ(t.RecordNumber(), std::uint32_t(current + 1));
        EXPECT_EQ(t.GetField(1), std::string(10, ' '));
        TableDef expected = base;
        // Positions in the vector start at 0 and record numbers at 1, so inserting at index 2
        // creates record 3, right after record 2.
        expected.records.insert(expected.records.begin() + current, RecordDef{false, {}});
        EXPECT_EQ(bytes(), tableBytes(expected));
        t.Close();
    }
    // In an empty table the blank record becomes record 1.
    TableDef empty = base;
    empty.records.clear();
    write(empty);
    DbfTable t;
    ASSERT_TRUE(t.Open(path));
    t.Insert();
    EXPECT_FALSE(t.Error());
    EXPECT_EQ(t.RecordNumber(), 1u);
    empty.records.push_back({false, {}});
    EXPECT_EQ(bytes(), tableBytes(empty));
}

TEST_F(DbfTableTest, DeleteAndRecallMarkInPlace)
{
    DbfTable t;
    openSample(t);
    t.GoTo(2);
    t.Delete();
    EXPECT_FALSE(t.Error());
    EXPECT_TRUE(t.IsDeleted());
    TableDef expected = sampleTable();
    expected.records[1].deleted = true;
    EXPECT_EQ(bytes(), tableBytes(expected));
    // A second Delete changes nothing and succeeds.
    t.Delete();
    EXPECT_FALSE(t.Error());
    EXPECT_EQ(bytes(), tableBytes(expected));
    // The mark is read back.
    t.First();
    EXPECT_FALSE(t.IsDeleted());
    t.Next();
    EXPECT_TRUE(t.IsDeleted());
    t.Recall();
    EXPECT_FALSE(t.Error());
    EXPECT_FALSE(t.IsDeleted());
    // After Recall the file is again identical to the original, the header included, since the
    // date is not stamped before Close.
    EXPECT_EQ(bytes(), tableBytes(sampleTable()));
    t.Recall();
    EXPECT_FALSE(t.Error());
}

TEST_F(DbfTableTest, PackRemovesMarkedRecords)
{
    DbfTable t;
    openSample(t);
    // The marked records surround the remaining one, so record 2 has to move to the front and
    // becomes record 1.
    t.GoTo(1);
    t.Delete();
    t.GoTo(3);
    t.Delete();
    t.Pack();
    EXPECT_FALSE(t.Error()) << t.ErrorText();
    EXPECT_TRUE(t.Modified());
    EXPECT_EQ(t.RecordCount(), 1u);
    EXPECT_EQ(t.RecordNumber(), 1u);
    EXPECT_EQ(TrimRight(t.GetField(1)), "PMMA-2");
    TableDef expected = sampleTable();
    expected.records = {expected.records[1]};
    EXPECT_EQ(bytes(), tableBytes(expected));
    // The listing shows that the temporary file is gone after a successful Pack.
    EXPECT_EQ(listDir(dir.path().string()), std::vector<std::string>{"messung.qzd"});
}

TEST_F(DbfTableTest, PackOfAnAllDeletedTableLeavesAnEmptyTable)
{
    TableDef s = sampleTable();
    for (auto& r : s.records) r.deleted = true;
    write(s);
    DbfTable t;
    ASSERT_TRUE(t.Open(path));
    t.Pack();
    EXPECT_FALSE(t.Error()) << t.ErrorText();
    EXPECT_EQ(t.RecordCount(), 0u);
    EXPECT_EQ(t.RecordNumber(), 0u);
    EXPECT_FALSE(t.AtEnd());
    s.records.clear();
    EXPECT_EQ(bytes(), tableBytes(s));
    // What remains is the header and the one closing byte.
    EXPECT_EQ(bytes().size(), std::size_t(headerSize(s)) + 1);
    // The empty table is usable.
    t.Append();
    EXPECT_EQ(t.RecordNumber(), 1u);
}

TEST_F(DbfTableTest, PackKeepsUnusualBytesAndTheFilePermissions)
{
    TableDef s = sampleTable();
    s.version = 0x83;
    write(s);
    // The changed bytes have no effect on reading the table. Pack builds a new file and must copy
    // them from the old header instead of writing a header of its own.
    auto file = bytes();
    file[20] = 0x5A;       // reserved header byte
    file[32 + 20] = 0x11;  // reserved descriptor byte
    svxtest::writeBytes(path, file);
    // The new file takes the place of the old one, so the permissions must be carried over or it
    // would get those of a newly created file.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    DbfTable t;
    ASSERT_TRUE(t.Open(path));
    t.Pack();
    EXPECT_FALSE(t.Error()) << t.ErrorText();
    // No record is marked, so this Pack must reproduce the file byte for byte.
    EXPECT_EQ(bytes(), file);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(DbfTableTest, PackThroughASymbolicLinkReplacesTheTableItself)
{
    write(sampleTable());
    const std::string link = dir.file("link.qzd");
    // Renaming a new file onto the link's name would replace the link and leave the table behind
    // it unpacked. The checks therefore look at the link and at the size of the file it points to.
    std::filesystem::create_symlink(path, link);
    DbfTable t;
    ASSERT_TRUE(t.Open(link));
    t.GoTo(2);
    t.Delete();
    t.Pack();
    EXPECT_FALSE(t.Error()) << t.ErrorText();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(t.RecordCount(), 2u);
    // For the sample this is 193 + 2 * 38 + 1 = 270 bytes.
    EXPECT_EQ(bytes().size(), std::size_t(headerSize(sampleTable())) + 2u * recordSize(sampleTable()) + 1);
}

struct PutCase {
    int field;
    const char* text;
    bool ok;
    // Null for a refused text, where the file must stay as it was.
    const char* stored;  // raw file bytes of the field after the call
};

TEST_F(DbfTableTest, PutFieldChecksAndFormatsByType)
{
    // Field 4 is 8 wide with 2 decimals: 99999.99 fills it exactly, while 123456.78 needs 9
    // characters and is refused, not cut. Leading blanks are accepted, trailing ones are not.
    // Character text is cut to 10. A date needs 8 digits and must exist, so 29 February passes in
    // 2000 but not in 1999. A memo number must be a positive whole number and is stored
    // right-aligned.
    const PutCase cases[] = {
        {4, "12.5", true, "   12.50"},
        {4, " 12.5", true, "   12.50"},
        {4, "-3.14159", true, "   -3.14"},
        {4, "1e3", true, " 1000.00"},
        {4, "99999.99", true, "99999.99"},
        {4, "123456.78", false, nullptr},  // does not fit into 8 characters
        {4, "12.5x", false, nullptr},
        {4, "12.5 ", false, nullptr},
        {4, "", false, nullptr},
        {4, "abc", false, nullptr},
        {4, "1e999", false, nullptr},
        {1, "ABC", true, "ABC       "},
        {1, "ABCDEFGHIJKLM", true, "ABCDEFGHIJ"},
        {1, "", true, "          "},
        {3, "T", true, "T"},
        {3, "w", true, "w"},
        {3, "?", true, "?"},
        {3, "x", false, nullptr},
        {3, "TT", false, nullptr},
        {3, "", false, nullptr},
        {2, "19991231", true, "19991231"},
        {2, "20000229", true, "20000229"},
        {2, "19990229", false, nullptr},
        {2, "19991301", false, nullptr},
        {2, "1999123", false, nullptr},
        {2, "199912311", false, nullptr},
        {2, "  .  .", false, nullptr},
        {2, "-1999123", false, nullptr},
        {5, "12", true, "        12"},
        {5, " 7", true, "         7"},
        {5, "0", false, nullptr},
        {5, "-4", false, nullptr},
        {5, "1.5", false, nullptr},
        {5, "Memo", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " <- \"" + c.text + "\"");
        // The table is written anew for each case, so a stored value or a set change flag does not
        // reach the next one.
        write(sampleTable());
        const auto before = bytes();
        DbfTable t;
        ASSERT_TRUE(t.Open(path));
        t.PutField(c.field, c.text);
        EXPECT_EQ(t.Error(), !c.ok) << t.ErrorText();
        // A refused text must not count as a change, or Close would stamp the date on an untouched
        // table.
        EXPECT_EQ(t.Modified(), c.ok);
        auto expected = before;
        if (c.ok) {
            TableDef s = sampleTable();
            // The offset skips the header, the deletion mark and the fields before the target.
            // Field 4 begins 1 + 10 + 8 + 1 = 20 bytes into the record.
            std::size_t at = headerSize(s) + 1;
            for (int i = 1; i < c.field; ++i) at += std::size_t(s.fields[std::size_t(i - 1)].length);
            const std::string stored = c.stored;
            std::copy(stored.begin(), stored.end(), expected.begin() + std::ptrdiff_t(at));
        }
        // The whole file is compared, so a write that runs over into a neighbouring field is
        // noticed too.
        EXPECT_EQ(bytes(), expected);
        // After an accepted text Close stamps the header; the fixed clock keeps this independent
        // of the day of the run.
        t.SetClock([] { return elvano::database::CalendarDate{1996, 3, 5}; });
        t.Close();
    }
}

TEST_F(DbfTableTest, DateTypedAsDayMonthYearRoundTrips)
{
    DbfTable t;
    openSample(t);
    // The window turns 31.12.1999 into 19991231 before PutField.
    t.PutField(2, "19991231");
    EXPECT_FALSE(t.Error());
    // The date begins at 11, after the mark and the 10 characters of PROBE.
    EXPECT_EQ(recordBytes(bytes(), sampleTable(), 1).substr(11, 8), "19991231");
    t.GoTo(1);
    EXPECT_EQ(t.GetField(2), "31.12.1999");
}

TEST_F(DbfTableTest, FindSearchesFromTheCurrentRecord)
{
    DbfTable t;
    openSample(t);
    // The current record is part of the search, so the first hit is record 1 itself. To reach the
    // next hit the caller must first move on with Next, as below.
    t.Find(1, "PS");
    EXPECT_FALSE(t.Error());
    EXPECT_EQ(t.RecordNumber(), 1u);
    t.Next();
    t.Find(1, "PS");
    EXPECT_FALSE(t.Error());
    EXPECT_EQ(t.RecordNumber(), 3u);
    // Case-sensitive.
    t.First();
    // The search runs through to the end without a hit, so it fails and leaves the last record
    // current, not the one it began with.
    t.Find(1, "pmma");
    EXPECT_TRUE(t.Error());
    EXPECT_EQ(t.RecordNumber(), 3u);
    // A search in the date field sees its display text.
    t.First();
    // The stored form 19991231 does not contain this text; the displayed 31.12.1999 does. It also
    // shows that a hit may begin in the middle of the field.
    t.Find(2, "12.1999");
    EXPECT_FALSE(t.Error());
    EXPECT_EQ(t.RecordNumber(), 2u);
    // Not found: the last record is current.
    t.First();
    t.Find(1, "PVC");
    EXPECT_TRUE(t.Error());
    EXPECT_EQ(t.RecordNumber(), 3u);
    EXPECT_EQ(TrimRight(t.GetField(1)), "PS-3");
    // The last record itself is searched.
    t.First();
    // The hit lies in the last record, after the leading blank of " 1000.00". The record number
    // alone would look the same after a failed search, so the error flag decides.
    t.Find(4, "1000");
    EXPECT_FALSE(t.Error());
    EXPECT_EQ(t.RecordNumber(), 3u);
}

TEST_F(DbfTableTest, CloseStampsTheDateOnlyAfterAChange)
{
    write(sampleTable());
    const auto before = bytes();
    {
        DbfTable t;
        ASSERT_TRUE(t.Open(path));
        // The clock gives a date different from the one in the file, so an unwanted stamp would
        // show in the comparison.
        t.SetClock([] { return elvano::database::CalendarDate{2031, 1, 2}; });
        t.Next();
        t.Last();
        t.Close();
        EXPECT_FALSE(t.Error());
    }
    EXPECT_EQ(bytes(), before);
    {
        DbfTable t;
        ASSERT_TRUE(t.Open(path));
        t.SetClock([] { return elvano::database::CalendarDate{2031, 1, 2}; });
        t.GoTo(2);
        t.Delete();
        // The destructor closes the table.
    }
    auto after = bytes();
    // The year is stored as its distance from 1900: 2031 gives 131. Month and day follow as plain
    // numbers.
    EXPECT_EQ(after[1], 131);
    EXPECT_EQ(after[2], 1);
    EXPECT_EQ(after[3], 2);
    DbfTable t;
    ASSERT_TRUE(t.Open(path));
    EXPECT_EQ(t.LastUpdate(), "2.1.2031");
}

TEST_F(DbfTableTest, GermanLettersAreCodePage437InTheFile)
{
    // "Größe Äpfel Übel" in code page 437, "ßüÖä" likewise.
    TableDef s = sampleTable();
    s.records[0].values[0] =
        "Gr\x94\xE1"
        "e \x8E";
    write(s);
    DbfTable t;
    ASSERT_TRUE(t.Open(path));
    EXPECT_EQ(TrimRight(t.GetField(1)),
              "Gr\xF6\xDF"
              "e \xC4");
    // The seven letters are written in Windows-1252 and must appear in the file as their code page
    // 437 bytes, for example 0xFC as 0x81.
    t.PutField(1, "\xDF\xFC\xD6\xE4\xC4\xDC\xF6");  // ANSI ßüÖäÄÜö
    EXPECT_FALSE(t.Error());
    EXPECT_EQ(recordBytes(bytes(), s, 1).substr(1, 7), "\xE1\x81\x99\x84\x8E\x9A\x94");
    t.GoTo(1);
    EXPECT_EQ(TrimRight(t.GetField(1)), "\xDF\xFC\xD6\xE4\xC4\xDC\xF6");
    // The record in memory begins with the deletion mark, so the first field starts at 1. It holds
    // the Windows characters, not the bytes of the file.
    EXPECT_EQ(t.Record().substr(1, 7), "\xDF\xFC\xD6\xE4\xC4\xDC\xF6");
}

TEST_F(DbfTableTest, RewritingRecordsKeepsEveryByte)
{
    // Every byte value stands in some character field; marking, unmarking
    // and inserting read records into memory and write them back.
    TableDef s;
    s.fields = {{"A", 'C', 128}, {"B", 'C', 128}};
    // The strings are built byte by byte because a literal would end at the zero byte. The second
    // record swaps the two halves, so both fields see all 256 values.
    std::string lo, hi;
    for (int c = 0; c < 128; ++c) lo.push_back(char(c));
    for (int c = 128; c < 256; ++c) hi.push_back(char(c));
    s.records = {{false, {lo, hi}}, {false, {hi, lo}}};
    write(s);
    DbfTable t;
    ASSERT_TRUE(t.Open(path));
    for (int k = 1; k <= 2; ++k) {
        t.GoTo(k);
        t.Delete();
        t.Recall();
    }
    t.GoTo(1);
    // Record 2 has to move down to make room, so its bytes must survive being moved as well. The
    // blank record comes between the two.
    t.Insert();
    EXPECT_FALSE(t.Error());
    TableDef expected = s;
    expected.records.insert(expected.records.begin() + 1, RecordDef{false, {}});
    EXPECT_EQ(bytes(), tableBytes(expected));
}

TEST(TrimRight, RemovesTrailingBlanksOnly)
{
    EXPECT_EQ(TrimRight("abc   "), "abc");
    EXPECT_EQ(TrimRight("  abc"), "  abc");
    EXPECT_EQ(TrimRight("a b "), "a b");
    EXPECT_EQ(TrimRight("    "), "");
    EXPECT_EQ(TrimRight(""), "");
    // A tab is not a blank and stays.
    EXPECT_EQ(TrimRight("x\t"), "x\t");
}

}  // namespace

// Tables marked by their language driver byte (29) as written in the
// Windows character set keep their text as it is; others (0, 1 and any
// other value) are in code page 437.  "Größe" is read and written in the
// table's own set.
TEST_F(DbfTableTest, TextInTheCharacterSetOfTheLanguageDriver)
{
    // The stored bytes differ by driver, but the expected text in memory is the same for all four
    // cases.
    struct Case {
        std::uint8_t driver;
        const char* stored;  // "Größe" in the table's set
    } cases[] = {{0x00,
                  "Gr\x94\xE1"
                  "e"},
                 {0x01,
                  "Gr\x94\xE1"
                  "e"},
                 {0x03,
                  "Gr\xF6\xDF"
                  "e"},
                 {0x57,
                  "Gr\xF6\xDF"
                  "e"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.driver));
        TableDef s;
        s.fields = {{"PROBE", 'C', 8}};
        s.records = {{false, {c.stored}}};
        std::vector<std::uint8_t> b = tableBytes(s);
        // The driver byte is set in the finished bytes, before the table is opened, since it
        // decides how the text is converted from then on.
        b[29] = c.driver;
        svxtest::writeBytes(path, b);
        DbfTable t;
        ASSERT_TRUE(t.Open(path)) << t.ErrorText();
        // In memory the Windows set: o and sharp s umlaut as 0xF6 and 0xDF.
        EXPECT_EQ(TrimRight(t.GetField(1)), std::string("Gr\xF6\xDF"
                                                        "e"));
        t.PutField(1, std::string("M\xFCller"));  // Müller
        ASSERT_FALSE(t.Error()) << t.ErrorText();
        t.Close();
        // Close has stamped the current date into the header, so the check is confined to the six
        // bytes of the name after the header and the deletion mark.
        const auto after = svxtest::readBytes(path);
        const std::string field(after.begin() + std::ptrdiff_t(headerSize(s) + 1),
                                after.begin() + std::ptrdiff_t(headerSize(s) + 1 + 6));
        // For the two Windows drivers 0xFC is stored as it is; for the others it must be converted
        // to 0x81. Writing thus follows the same choice as reading.
        EXPECT_EQ(field, c.driver == 0x03 || c.driver == 0x57 ? std::string("M\xFCller") : std::string("M\x81ller"));
    }
}
