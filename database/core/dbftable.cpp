/*
 * Edits a dBase III table file in place, one record at a time. Open checks the file size, header
 * and field descriptors before it takes the file over; from then on pos_ tells which record is
 * current and whether the end was passed. A field or flag change is built in a copy of record_,
 * written, and taken into memory only when the write succeeded. Append and Insert write record
 * data before the count and go back to the old size on failure, while Pack builds a second file
 * and reopens it. modified_ remembers changes until Close stamps the date.
 */
#include "database/core/dbftable.h"

#include <cctype>
#include <climits>
#include <ctime>

#include "database/core/dbfcodepage.h"
#include "types/scitext.h"
#include "types/svxreal.h"

namespace elvano::database {

namespace {

std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned 32 bits before its shift, because a top byte of 0x80 or more
// shifted by 24 would not fit a signed int.
std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// The C library counts years from 1900 and months from 0, so 5 March 2024 arrives as 124, 2, 5 and
// leaves as 2024, 3, 5.
CalendarDate localToday()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

// Upper case of a UTF-8 path: ASCII and the Latin-1 letters (the letters the
// ANSI character set has); everything else is kept as it is.
std::string upperPath(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(char(std::toupper(c)));
        } else if (c == 0xC3 && i + 1 < s.size()) {
            // U+00C0..U+00FF is C3 80..C3 BF; small letters are C3 A0..C3 BE.
            auto d = static_cast<unsigned char>(s[i + 1]);
            // Capitals lie 0x20 below their small letters: C3 A9 (e with acute) becomes C3 89. C3
            // B7 is left out because it is the division sign, which would turn into the
            // multiplication sign.
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7) d = static_cast<unsigned char>(d - 0x20);
            if (d == 0xBF) {
                out += "\xC5\xB8";  // y with diaeresis has its capital at U+0178
            } else {
                out.push_back(char(c));
                out.push_back(char(d));
            }
            ++i;
        } else {
            out.push_back(char(c));
        }
    }
    return out;
}

// The name of the temporary file of Pack: the extension replaced by ".$$$",
// or ".$$$" appended when the name has none.
std::string packTempName(const std::string& path)
{
    // A dot counts only after the last slash: /data/a.qzd gives /data/a.$$$, while /data.old/a
    // gives /data.old/a.$$$.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path.substr(0, dot) + ".$$$";
    return path + ".$$$";
}

// A whole number the way the field check reads it: leading blanks, an
// optional sign, digits, and nothing after them; within 32 bits.
bool readWholeNumber(std::string_view text, long long& out)
{
    std::size_t p = 0;
    while (p < text.size() && text[p] == ' ') ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    // Empty text, blanks alone and a lone sign end here, since no digit follows.
    if (p == text.size()) return false;
    long long v = 0;
    for (; p < text.size(); ++p) {
        if (text[p] < '0' || text[p] > '9') return false;
        v = v * 10 + (text[p] - '0');
        // Tested after each digit, so v cannot overflow. The bound is one above INT32_MAX because
        // the sign is applied later: "-2147483648" passes, while "2147483648" is refused by the
        // check after the loop.
        if (v > 2147483648LL) return false;
    }
    v = negative ? -v : v;
    if (v > INT32_MAX) return false;
    out = v;
    return true;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Eight digits YYYYMMDD that name a day of the calendar.
bool isStoredDate(std::string_view t)
{
    // The length and digit tests come first, because num reads fixed places and subtracts '0'
    // without checking.
    if (t.size() != 8) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    auto num = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t k = at; k < at + n; ++k) v = v * 10 + (t[k] - '0');
        return v;
    };
    const int y = num(0, 4), m = num(4, 2), d = num(6, 2);
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || d < 1) return false;
    // 20240229 gets last = 29 and passes; 20230229 gets last = 28 and fails.
    const int last = days[m - 1] + (m == 2 && isLeapYear(y) ? 1 : 0);
    return d <= last;
}

}  // namespace

std::string TrimRight(std::string_view text)
{
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    return std::string(text.substr(0, n));
}

DbfTable::DbfTable(std::shared_ptr<DbfFileSystem> fs) : fs_(std::move(fs)), clock_(localToday) {}

DbfTable::~DbfTable()
{
    if (IsOpen()) Close();
}

// Returns false so that a check can record its reason and leave a bool method in one statement.
bool DbfTable::fail(std::string text)
{
    error_ = true;
    errorText_ = std::move(text);
    return false;
}

void DbfTable::succeed()
{
    error_ = false;
    errorText_.clear();
}

std::uint16_t DbfTable::headerSize() const { return le16(&header_[8]); }
// Gives 0 for a closed table, so IsOpen has to be checked before dividing by it. In an open table
// it is at least 2: the deletion flag and one byte of a field.
std::uint16_t DbfTable::RecordSize() const { return IsOpen() ? le16(&header_[10]) : 0; }
std::uint32_t DbfTable::RecordCount() const { return IsOpen() ? le32(&header_[4]) : 0; }

// Records count from 1: with a header of 97 bytes and records of 20, record 3 starts at 97 + 2 *
// 20 = 137. One more than the record count gives the place of the end mark, which Append and
// Insert use. k must not be 0, as k - 1 is unsigned.
std::uint64_t DbfTable::recordPos(std::uint64_t k) const { return headerSize() + (k - 1) * RecordSize(); }
std::uint64_t DbfTable::fileSize() const { return headerSize() + std::uint64_t(RecordCount()) * RecordSize() + 1; }

std::uint32_t DbfTable::RecordNumber() const
{
    // pos_ lies just behind the current record: with a header of 97 and records of 20, position
    // 157 gives 60 / 20 = 3. Behind the end mark of three records it is 61 / 20, still 3, so the
    // last record stays current.
    if (!IsOpen() || pos_ < headerSize()) return 0;
    return std::uint32_t((pos_ - headerSize()) / RecordSize());
}

// Changes only the header bytes in memory; writeRecordCount has to follow to bring them to the
// file.
void DbfTable::setRecordCount(std::uint32_t n)
{
    for (int b = 0; b < 4; ++b) header_[4 + b] = std::uint8_t(n >> (8 * b));
}

// The record count goes to the file with every change of it, so that the
// file passes the size check of Open at every moment between operations.
bool DbfTable::writeRecordCount() { return file_->Write(4, &header_[4], 4); }

// Field offsets are applied to the converted text, and converted records are written back over the
// old ones, so both conversions have to keep the number of bytes.
std::string DbfTable::fromFile(std::string_view raw) const { return ansiTable_ ? std::string(raw) : OemToAnsi(raw); }
std::string DbfTable::toFile(std::string_view ansi) const { return ansiTable_ ? std::string(ansi) : AnsiToOem(ansi); }

// The caller's string is assigned only after a complete read, so a failure leaves it as it was.
bool DbfTable::readRecord(std::uint64_t k, std::string& ansi)
{
    std::string raw(RecordSize(), '\0');
    if (!file_->Read(recordPos(k), raw.data(), raw.size())) return false;
    ansi = fromFile(raw);
    return true;
}

// Writes the record in memory form in the place of the current record.  On a
// failed write the old bytes are put back.
bool DbfTable::writeRecordInPlace(const std::string& ansiRecord)
{
    // The callers have made sure that this is not 0. The old bytes are taken from the file and not
    // from record_, so that they can go back exactly as they were, without a conversion.
    const std::uint32_t k = RecordNumber();
    std::string old(RecordSize(), '\0');
    if (!file_->Read(recordPos(k), old.data(), old.size())) return false;
    const std::string raw = toFile(ansiRecord);
    if (!file_->Write(recordPos(k), raw.data(), raw.size())) {
        file_->Write(recordPos(k), old.data(), old.size());
        return false;
    }
    // After an append or a read past the end, this moves the position back to just behind the
    // record: the record number stays the same, but AtEnd turns false.
    pos_ = headerSize() + std::uint64_t(k) * RecordSize();
    return true;
}

// Brings the file back to `count` records after a failed append or insert:
// end mark, length and the count in the header.
bool DbfTable::restoreSize(std::uint32_t count)
{
    // The count in memory goes back first, because writeRecordCount sends those bytes. The three
    // file steps keep separate results, so that the failure of one does not stop the others from
    // being tried.
    setRecordCount(count);
    const std::uint64_t end = headerSize() + std::uint64_t(count) * RecordSize();
    const std::uint8_t mark = kEndMark;
    const bool a = file_->Write(end, &mark, 1);
    const bool b = file_->Truncate(end + 1);
    const bool c = writeRecordCount();
    return a && b && c;
}

// Undoes a partly done shift of Insert: records from+1..count stand one place
// up (at from+2..count+1) and go back down.
bool DbfTable::shiftBack(std::uint32_t from, std::uint32_t count)
{
    bool ok = true;
    std::string raw(RecordSize(), '\0');
    // Going upwards, each place is read before it is overwritten: with from 3 and count 5, place 5
    // is copied to 4, then 6 to 5. ok stands last in the condition, so one failed copy does not
    // stop the rest.
    for (std::uint64_t j = std::uint64_t(from) + 1; j <= count; ++j) {
        ok = file_->Read(recordPos(j + 1), raw.data(), raw.size()) &&
             file_->Write(recordPos(j), raw.data(), raw.size()) && ok;
    }
    return restoreSize(count) && ok;
}

bool DbfTable::checkField(int i)
{
    // Fields count from 1. A closed table has no fields, so every number is refused there.
    if (i < 1 || i > FieldCount()) return fail("there is no field " + std::to_string(i));
    return true;
}

// Drops the file without stamping the date. path_ and modified_ keep their values; Pack needs
// path_ afterwards to open the table again.
void DbfTable::closeFile()
{
    if (file_) file_->Close();
    file_.reset();
    fields_.clear();
    record_.clear();
    pos_ = 0;
    header_.fill(0);
}

bool DbfTable::Open(const std::string& name)
{
    if (IsOpen()) Close();
    succeed();
    modified_ = false;
    path_ = fs_->Absolute(name);
    fileName_ = upperPath(path_);

    readOnly_ = false;
    std::unique_ptr<DbfFile> f = fs_->Open(path_);
    if (!f) {
        f = fs_->OpenReadOnly(path_);
        if (!f) return fail("the file cannot be opened");
        readOnly_ = true;
    }
    // The header is read into a local variable, and header_, fields_ and file_ are set only after
    // the last layout check, so a refused table leaves IsOpen false.
    std::array<std::uint8_t, kHeaderSize> header{};
    if (!f->Read(0, header.data(), header.size())) return fail("the file is shorter than a table header");
    // A table marked as written in the Windows character set (language
    // driver 0x03 or 0x57) holds its text as it is kept in memory; all
    // others are in code page 437.
    ansiTable_ = header[29] == 0x03 || header[29] == 0x57;

    const std::uint32_t count = le32(&header[4]);
    const std::uint16_t hs = le16(&header[8]);
    const std::uint16_t rs = le16(&header[10]);
    std::uint64_t size = 0;
    if (!f->Size(size)) return fail("the size of the file cannot be read");
    // Computed in 64 bits: a header of 97 bytes and 10 records of 20 give 200 + 97 + 1 = 298.
    // Later record positions come from these numbers alone, so any other size is refused.
    const std::uint64_t expected = std::uint64_t(count) * rs + hs + 1;
    if (size != expected) {
        return fail("the file has " + std::to_string(size) + " bytes, but its header describes " +
                    std::to_string(expected) + " (header " + std::to_string(hs) + ", " + std::to_string(count) +
                    " records of " + std::to_string(rs) + " bytes, end mark)");
    }

    // Only the plain dBase III layout is handled: header, 32-byte
    // descriptors, terminator.  Later variants put more in the header.
    if (hs < kHeaderSize + kDescriptorSize + 1 || (hs - kHeaderSize - 1) % kDescriptorSize != 0)
        return fail("the header size " + std::to_string(hs) +
                    " is not that of a dBase III table with 32-byte field descriptors");
    // A header of 97 bytes gives (97 - 32 - 1) / 32 = 2 fields. The smallest header let through is
    // 65 bytes, so there is at least one.
    const std::size_t nf = (hs - kHeaderSize - 1) / kDescriptorSize;
    if (nf > std::size_t(kMaxFields)) return fail("the table has " + std::to_string(nf) + " fields, more than 255");

    std::vector<Field> fields;
    // Byte 0 of a record is the deletion flag, so the first field starts at 1.
    int offset = 1;
    for (std::size_t k = 0; k < nf; ++k) {
        Field fd{};
        if (!f->Read(kHeaderSize + k * kDescriptorSize, fd.descriptor.data(), kDescriptorSize))
            return fail("field descriptor " + std::to_string(k + 1) + " cannot be read");
        const auto* d = fd.descriptor.data();
        // A name that fills all 11 bytes has no closing zero, so the scan stops there. Its
        // conversion depends on ansiTable_, which must already be set.
        std::size_t len = 0;
        while (len < 11 && d[len] != 0) ++len;
        fd.name = fromFile(std::string(reinterpret_cast<const char*>(d), len));
        fd.type = char(d[11]);
        fd.length = d[16];
        fd.decimals = d[17];
        fd.offset = offset;
        const std::string which = "field " + std::to_string(k + 1) + " (" + fd.name + ")";
        if (std::string_view("CDLMN").find(fd.type) == std::string_view::npos || fd.type == 0)
            return fail(which + " has the type " + std::to_string(int(d[11])) + ", not one of C, D, L, M and N");
        if (fd.length < 1) return fail(which + " has the length 0");
        if (fd.type == 'D' && fd.length != 8)
            return fail(which + " is a date field of length " + std::to_string(fd.length) + ", not 8");
        if (fd.type == 'L' && fd.length != 1)
            return fail(which + " is a logical field of length " + std::to_string(fd.length) + ", not 1");
        offset += fd.length;
        fields.push_back(std::move(fd));
    }
    std::uint8_t term = 0;
    if (!f->Read(hs - 1, &term, 1) || term != kTerminator)
        return fail("the field descriptors do not end with the terminator 0x0D");
    // With this equality each field lies inside the record, so GetField and PutField can cut it
    // out without further checks, and the record size cannot be 0 where it is a divisor.
    if (offset != rs)
        return fail("the record size " + std::to_string(rs) +
                    " does not equal the deletion flag plus the field lengths (" + std::to_string(offset) + ")");

    // readRecord works through these members, so they are taken over before the first record is
    // read.
    header_ = header;
    fields_ = std::move(fields);
    file_ = std::move(f);
    record_.assign(rs, ' ');
    // Before the end of the header there is no current record: RecordNumber gives 0, which stays
    // so for an empty table.
    pos_ = std::uint64_t(hs) - 1;
    if (count > 0) {
        if (!readRecord(1, record_)) {
            closeFile();
            return fail("the first record cannot be read");
        }
        pos_ = std::uint64_t(hs) + rs;
    }
    return true;
}

bool DbfTable::refuseReadOnly()
{
    // A closed table is not refused here, so the caller goes on to its own message. fail returns
    // false, and the negation turns that into true for "refused".
    if (!IsOpen() || !readOnly_) return false;
    return !fail("the table is open for reading only: the file or its folder may not be written");
}

void DbfTable::Close()
{
    if (!IsOpen()) return;
    bool ok = true;
    if (modified_) {
        const CalendarDate today = clock_();
        const int y = today.year - 1900;
        // The year is one byte counted from 1900: 2024 is stored as 124, and years outside 1900 to
        // 2155 are held at 0 or 255.
        header_[1] = std::uint8_t(y < 0 ? 0 : y > 255 ? 255 : y);
        header_[2] = std::uint8_t(today.month);
        header_[3] = std::uint8_t(today.day);
        ok = file_->Write(0, header_.data(), header_.size()) && file_->Sync();
    }
    // The call stands before ok, so that the file is closed even when the header write failed.
    ok = file_->Close() && ok;
    closeFile();
    modified_ = false;
    if (ok)
        succeed();
    else
        fail("the header could not be written");
}

void DbfTable::GoTo(std::int64_t n)
{
    if (!IsOpen() || n < 1 || n > std::int64_t(RecordCount())) {
        fail("there is no record " + std::to_string(n));
        return;
    }
    // Reading into a separate string keeps the current record and position when the read fails.
    std::string rec;
    if (!readRecord(std::uint64_t(n), rec)) {
        fail("record " + std::to_string(n) + " cannot be read");
        return;
    }
    record_ = std::move(rec);
    pos_ = headerSize() + std::uint64_t(n) * RecordSize();
    succeed();
}

// In an empty table First asks for record 1 and Last for record 0; GoTo refuses both.
void DbfTable::First() { GoTo(1); }
void DbfTable::Last() { GoTo(RecordCount()); }

void DbfTable::Next()
{
    if (!IsOpen()) {
        fail("the table is not open");
        return;
    }
    // Behind the end mark the remainder is 1, and in a newly opened empty table the position lies
    // before the header's end. Both lead to the failing branch, so a further Next stays at the
    // end.
    const bool onRecordBoundary = pos_ >= headerSize() && (pos_ - headerSize()) % RecordSize() == 0;
    if (onRecordBoundary && RecordNumber() < RecordCount()) {
        GoTo(std::int64_t(RecordNumber()) + 1);
        return;
    }
    // Reading past the last record consumes the end mark: the position is
    // at the end of the file and the last record stays current.
    pos_ = fileSize();
    fail("there is no record after the last one");
}

// Standing on the last record is not yet the end: the position is then one byte short of the file
// size, before the end mark.
bool DbfTable::AtEnd() const { return IsOpen() && pos_ >= fileSize(); }

void DbfTable::Append()
{
    if (refuseReadOnly()) return;
    if (!IsOpen()) {
        fail("the table is not open");
        return;
    }
    const std::uint32_t n = RecordCount();
    if (n == UINT32_MAX || fileSize() + RecordSize() > UINT32_MAX) {
        fail("the table cannot grow beyond 4 GB");
        return;
    }
    const std::string blank(RecordSize(), ' ');
    std::string raw = toFile(blank);
    raw.push_back(char(kEndMark));
    // The new record starts where the old end mark stands, so this one write replaces the mark,
    // adds the record and sets the new mark.
    if (!file_->Write(recordPos(std::uint64_t(n) + 1), raw.data(), raw.size())) {
        restoreSize(n);
        fail("the new record cannot be written");
        return;
    }
    setRecordCount(n + 1);
    if (!writeRecordCount()) {
        restoreSize(n);
        fail("the record count cannot be written");
        return;
    }
    record_ = blank;
    // The new record is current, yet AtEnd is true until the record is written to or another one
    // is read.
    pos_ = fileSize();
    modified_ = true;
    succeed();
}

// Puts a blank record after the current one, or in first place when there is none. With 5 records
// and record 2 current, 5 is copied to 6, 4 to 5 and 3 to 4, and then place 3 is blanked.
void DbfTable::Insert()
{
    if (refuseReadOnly()) return;
    if (!IsOpen()) {
        fail("the table is not open");
        return;
    }
    const std::uint32_t n = RecordCount();
    const std::uint32_t c = RecordNumber();
    if (n == UINT32_MAX || fileSize() + RecordSize() > UINT32_MAX) {
        fail("the table cannot grow beyond 4 GB");
        return;
    }
    const std::size_t rs = RecordSize();
    const std::string blank(rs, ' ');

    // The last record moves one place up, followed by the new end mark.
    std::string raw = n > 0 ? std::string(rs, '\0') : toFile(blank);
    if (n > 0 && !file_->Read(recordPos(n), raw.data(), rs)) {
        fail("record " + std::to_string(n) + " cannot be read");
        return;
    }
    raw.push_back(char(kEndMark));
    if (!file_->Write(recordPos(std::uint64_t(n) + 1), raw.data(), raw.size())) {
        restoreSize(n);
        fail("the table cannot be extended");
        return;
    }
    // Then each record after the current one, from the end downwards.
    raw.resize(rs);
    // Downwards, so that each place has been copied on before it is overwritten. When the last
    // record is current nothing moves here, and the blank record replaces the copy just written at
    // n + 1.
    for (std::uint64_t i = n > 0 ? n - 1 : 0; i > c; --i) {
        if (!file_->Read(recordPos(i), raw.data(), rs) || !file_->Write(recordPos(i + 1), raw.data(), rs)) {
            // Place i + 1 may be half written, but its former record already stands at i + 2, so
            // the way back starts there.
            shiftBack(std::uint32_t(i), n);
            fail("record " + std::to_string(i) + " cannot be moved");
            return;
        }
    }
    const std::string blankRaw = toFile(blank);
    setRecordCount(n + 1);
    if (!file_->Write(recordPos(std::uint64_t(c) + 1), blankRaw.data(), rs) || !writeRecordCount()) {
        shiftBack(c, n);
        fail("the new record cannot be written");
        return;
    }
    record_ = blank;
    // Unlike after Append, the position stays before the end mark, so AtEnd is false even when the
    // new record is the last.
    pos_ = headerSize() + (std::uint64_t(c) + 1) * rs;
    modified_ = true;
    succeed();
}

void DbfTable::setFlag(char flag)
{
    if (refuseReadOnly()) return;
    if (!IsOpen() || RecordNumber() == 0) {
        fail("there is no current record");
        return;
    }
    // A flag that is already set causes no write and does not count as a change.
    if (record_[0] == flag) {
        succeed();
        return;
    }
    std::string updated = record_;
    updated[0] = flag;
    if (!writeRecordInPlace(updated)) {
        fail("the record cannot be written");
        return;
    }
    record_ = std::move(updated);
    modified_ = true;
    succeed();
}

void DbfTable::Delete() { setFlag('*'); }
void DbfTable::Recall() { setFlag(' '); }
bool DbfTable::IsDeleted() const { return !record_.empty() && record_[0] == '*'; }

void DbfTable::Pack()
{
    if (refuseReadOnly()) return;
    if (!IsOpen()) {
        fail("the table is not open");
        return;
    }
    // The packed table is written completely into a file beside the table,
    // flushed to disk, and only then put in the table's place in one step;
    // until then the table stays as it was.
    const std::string target = fs_->Resolve(path_);
    const std::string temp = packTempName(target);
    std::unique_ptr<DbfFile> t = fs_->Create(temp, file_->Permissions());
    if (!t) {
        fail("the temporary file " + temp + " cannot be created");
        return;
    }
    auto abandon = [&](const std::string& why) {
        t->Close();
        fs_->Remove(temp);
        fail(why);
    };

    const std::uint16_t hs = headerSize();
    const std::size_t rs = RecordSize();
    std::string head(hs, '\0');
    // The descriptors are copied as their original 32 bytes, so the bytes that Open does not
    // interpret survive. The old count goes along for now and is corrected after the records.
    std::copy(header_.begin(), header_.end(), head.begin());
    for (std::size_t k = 0; k < fields_.size(); ++k)
        std::copy(fields_[k].descriptor.begin(), fields_[k].descriptor.end(),
                  head.begin() + std::ptrdiff_t(kHeaderSize + k * kDescriptorSize));
    head[hs - 1] = char(kTerminator);
    if (!t->Write(0, head.data(), head.size())) return abandon("the temporary file cannot be written");

    std::string raw(rs, '\0');
    std::uint32_t kept = 0;
    const std::uint32_t n = RecordCount();
    for (std::uint64_t k = 1; k <= n; ++k) {
        if (!file_->Read(recordPos(k), raw.data(), rs))
            return abandon("record " + std::to_string(k) + " cannot be read");
        // kept is also the next free place: of 4 records with record 2 marked, 1, 3 and 4 land in
        // places 1, 2 and 3. The bytes are copied as the file holds them, without conversion.
        if (raw[0] == '*') continue;
        if (!t->Write(hs + std::uint64_t(kept) * rs, raw.data(), rs))
            return abandon("the temporary file cannot be written");
        ++kept;
    }
    const std::uint8_t mark = kEndMark;
    if (!t->Write(hs + std::uint64_t(kept) * rs, &mark, 1)) return abandon("the temporary file cannot be written");
    // The count is set in a copy, because the old table and its header_ stay in use if a later
    // step fails.
    auto packedHeader = header_;
    for (int b = 0; b < 4; ++b) packedHeader[4 + b] = std::uint8_t(kept >> (8 * b));
    if (!t->Write(0, packedHeader.data(), packedHeader.size())) return abandon("the temporary file cannot be written");
    // The flush has to come before Replace; otherwise a crash could leave the table's name on a
    // file whose contents never reached the disk.
    if (!t->Sync()) return abandon("the temporary file cannot be flushed to disk");
    if (!t->Close()) return abandon("the temporary file cannot be closed");
    if (!fs_->Replace(temp, target)) return abandon("the table cannot be replaced by the packed file");

    // The packed table is in place; open it again.
    closeFile();
    // file_ belonged to the replaced table, so it was dropped without the date stamp of Close.
    // Open assigns path_ while its parameter is a reference, hence the copy.
    const std::string path = path_;
    if (!Open(path)) {
        errorText_ = "the table was packed, but it cannot be opened again: " + errorText_;
        return;
    }
    // Puts the position behind the terminator instead of before it; RecordNumber is 0 either way.
    if (RecordCount() == 0) pos_ = headerSize();
    // Open has cleared the mark; it is set again so that Close stamps the date into the packed
    // file.
    modified_ = true;
}

std::string DbfTable::GetField(int i)
{
    if (!checkField(i)) return {};
    succeed();
    const Field& f = fields_[std::size_t(i - 1)];
    const std::string raw = record_.substr(std::size_t(f.offset), std::size_t(f.length));
    std::string text;
    switch (f.type) {
    // The stored 20240305 is shown as 05.03.2024. PutField takes the stored form, so this text
    // cannot be passed back to it.
    case 'D': text = raw.substr(6, 2) + "." + raw.substr(4, 2) + "." + raw.substr(0, 4); break;
    case 'M': text = "Memo"; break;
    default: text = raw; break;
    }
    // The record is read as a zero-terminated text: a zero byte ends it.
    const std::size_t nul = text.find('\0');
    // After ClearRecord this leaves an empty text for every field type but M.
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

void DbfTable::PutField(int i, std::string_view text)
{
    if (refuseReadOnly()) return;
    succeed();
    if (!checkField(i)) return;
    if (RecordNumber() == 0) {
        fail("there is no current record");
        return;
    }
    const Field& f = fields_[std::size_t(i - 1)];
    const auto length = std::size_t(f.length);
    std::string value;
    switch (f.type) {
    case 'C':
        // Longer text is cut without an error, and shorter text is filled with blanks.
        value = std::string(text.substr(0, length));
        value.resize(length, ' ');
        break;
    case 'D':
        if (!isStoredDate(text)) {
            fail("a date is stored as eight digits YYYYMMDD of a valid day");
            return;
        }
        value = std::string(text);
        break;
    case 'L': {
        // Both cases are accepted, but the letter is stored as given: "t" stays "t". Text that is
        // not exactly one character becomes '\0' and is refused.
        const char u = text.size() == 1 ? char(std::toupper(static_cast<unsigned char>(text[0]))) : '\0';
        if (u == '\0' || std::string_view("?FTW").find(u) == std::string_view::npos) {
            fail("a logical field holds one of ?, F, T and W");
            return;
        }
        value = std::string(text);
        break;
    }
    case 'M': {
        long long v = 0;
        if (!readWholeNumber(text, v) || v <= 0) {
            fail("a memo field holds a block number greater than 0");
            return;
        }
        std::string s = std::to_string(v);
        // The number is right-aligned in ten characters: 42 becomes eight blanks and "42". The
        // 32-bit limit of readWholeNumber allows at most ten digits, so the subtraction cannot go
        // below 0.
        value = std::string(10 - s.size(), ' ') + s;
        value.resize(std::max<std::size_t>(length, 10), ' ');
        break;
    }
    case 'N': {
        std::size_t pos = 0;
        long double v = 0;
        Real r;
        if (!svx::readNumber(text, pos, v) || pos != text.size() || !Real::tryFrom(v, &r)) {
            fail("not a number");
            return;
        }
        long double stored = r.value();
        if (stored == 0) stored = 0;  // no "-0"
        value = svx::formatFixed(stored, f.length, f.decimals);
        // A number that is too wide is refused and not cut, since dropping characters would store
        // a different value.
        if (value.size() > length) {
            fail("the number does not fit into " + std::to_string(f.length) + " characters with " +
                 std::to_string(f.decimals) + " decimals");
            return;
        }
        break;
    }
    default: fail("unknown field type"); return;
    }
    std::string updated = record_;
    // The value has to fill the field exactly: a shorter one would shorten the record and move all
    // later fields.
    updated.replace(std::size_t(f.offset), length, value.substr(0, length));
    if (!writeRecordInPlace(updated)) {
        fail("the record cannot be written");
        return;
    }
    record_ = std::move(updated);
    modified_ = true;
    succeed();
}

// The search starts with the current record itself, so to find the next match the caller has to
// call Next first. It compares the text as GetField shows it, with case: "05.03" matches a date of
// 5 March. A search without a match ends behind the last record, and another Find from there fails
// at once.
void DbfTable::Find(int i, std::string_view text)
{
    if (!checkField(i)) return;
    if (RecordNumber() == 0) {
        fail("the table has no current record");
        return;
    }
    while (!AtEnd()) {
        if (GetField(i).find(text) != std::string::npos) {
            succeed();
            return;
        }
        Next();
        if (error_) break;
    }
    fail("no record contains the text");
}

// The size stays the same, so fields can still be cut out; the file is not touched.
void DbfTable::ClearRecord() { record_.assign(record_.size(), '\0'); }

// A successful query here, as in the three methods below, clears the error state, so an earlier
// error has to be read before.
std::string DbfTable::FieldName(int i)
{
    if (!checkField(i)) return {};
    succeed();
    return fields_[std::size_t(i - 1)].name;
}

char DbfTable::FieldType(int i)
{
    if (!checkField(i)) return '\0';
    succeed();
    return fields_[std::size_t(i - 1)].type;
}

int DbfTable::FieldLength(int i)
{
    if (!checkField(i)) return 0;
    succeed();
    return fields_[std::size_t(i - 1)].length;
}

int DbfTable::FieldDecimals(int i)
{
    if (!checkField(i)) return 0;
    succeed();
    return fields_[std::size_t(i - 1)].decimals;
}

// Header bytes 124, 3, 5 give "5.3.2024", without leading zeros. The date changes only in Close,
// so during editing this still shows the previous one.
std::string DbfTable::LastUpdate() const
{
    return std::to_string(header_[3]) + "." + std::to_string(header_[2]) + "." + std::to_string(1900 + header_[1]);
}

}  // namespace elvano::database
