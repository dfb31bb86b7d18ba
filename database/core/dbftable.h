// The measurement database engine: one dBase III table file (".qzd").
//
// A DbfTable opens the file, keeps one record in memory (in the Windows ANSI
// character set), moves through the records, reads and writes single fields
// as text, appends, inserts, marks and unmarks records for deletion and packs
// the file.  Every change goes to the file at once; there is no transaction
// and no index, and memo texts are never read.  The engine shows no message:
// every operation reports through Error(), and ErrorText() says why.
//
// File layout (little-endian): a 32-byte header (version, date of the last
// change as year-1900/month/day, 32-bit record count, 16-bit header size,
// 16-bit record size, reserved bytes), one 32-byte descriptor per field
// (name in 11 bytes, type letter, 4 reserved bytes, length, decimals,
// reserved bytes), the terminator 0x0D, the records (deletion flag "*" or
// blank, then the fields without separators) and the end mark 0x1A.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/core/dbffile.h"

namespace elvano::database {

struct CalendarDate {
    int year;
    int month;
    int day;
};

// Removes trailing blanks.
std::string TrimRight(std::string_view text);

class DbfTable {
public:
    static constexpr std::uint8_t kTerminator = 0x0D;
    static constexpr std::uint8_t kEndMark = 0x1A;
    static constexpr std::size_t kHeaderSize = 32;
    static constexpr std::size_t kDescriptorSize = 32;
    static constexpr int kMaxFields = 255;

    explicit DbfTable(std::shared_ptr<DbfFileSystem> fs = DbfFileSystem::Native());
    // Closes the table if it is still open (stamping the date when changed).
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    // Opens and checks the table; Error() when it cannot be opened or does
    // not have the layout above.  An open table is closed first.
    bool Open(const std::string& path);
    // Stamps today's date into the header if anything was changed, then
    // closes the file.
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    // Whether the table could only be opened for reading (a file or folder
    // without write permission, a read-only file system): it is shown, and
    // every operation that would change it fails with an error.
    bool IsReadOnly() const { return readOnly_; }

    void GoTo(std::int64_t n);
    void First();
    void Last();
    void Next();
    bool AtEnd() const;

    void Append();
    void Insert();
    void Delete();
    void Recall();
    bool IsDeleted() const;
    void Pack();

    std::string GetField(int i);
    void PutField(int i, std::string_view text);
    void Find(int i, std::string_view text);

    // Sets the record in memory to zero bytes (the display of an empty table).
    void ClearRecord();

    // Full path in upper case.
    const std::string& FileName() const { return fileName_; }
    // The path the table was opened with, made absolute (original case).
    const std::string& Path() const { return path_; }
    std::uint32_t RecordCount() const;
    std::uint16_t RecordSize() const;
    std::uint32_t RecordNumber() const;
    int FieldCount() const { return int(fields_.size()); }
    std::string FieldName(int i);
    char FieldType(int i);
    int FieldLength(int i);
    int FieldDecimals(int i);
    std::string LastUpdate() const;

    bool Error() const { return error_; }
    const std::string& ErrorText() const { return errorText_; }
    bool Modified() const { return modified_; }

    // The record in memory (ANSI), deletion flag first.
    const std::string& Record() const { return record_; }

    // Source of today's date for the stamp of Close (tests set a fixed one).
    void SetClock(std::function<CalendarDate()> clock) { clock_ = std::move(clock); }

private:
    struct Field {
        std::array<std::uint8_t, kDescriptorSize> descriptor;
        std::string name;
        char type;
        int length;
        int decimals;
        int offset;
    };

    bool fail(std::string text);
    bool refuseReadOnly();
    void succeed();
    bool checkField(int i);
    std::uint16_t headerSize() const;
    std::uint64_t recordPos(std::uint64_t k) const;
    std::uint64_t fileSize() const;
    void setRecordCount(std::uint32_t n);
    bool writeRecordCount();
    bool readRecord(std::uint64_t k, std::string& ansi);
    bool writeRecordInPlace(const std::string& ansiRecord);
    bool restoreSize(std::uint32_t count);
    bool shiftBack(std::uint32_t from, std::uint32_t count);
    void setFlag(char flag);
    void closeFile();

    bool readOnly_ = false;
    std::shared_ptr<DbfFileSystem> fs_;
    std::unique_ptr<DbfFile> file_;
    std::function<CalendarDate()> clock_;
    std::string path_;
    std::string fileName_;
    std::array<std::uint8_t, kHeaderSize> header_{};
    // The file's text is in the Windows set, not in code page 437.
    bool ansiTable_ = false;
    std::string fromFile(std::string_view raw) const;
    std::string toFile(std::string_view ansi) const;
    std::vector<Field> fields_;
    std::string record_;
    // The file position as the record operations leave it: just after the
    // current record, before the terminator in an empty table, at the end of
    // the file after a read past the last record or an append.
    std::uint64_t pos_ = 0;
    bool error_ = false;
    bool modified_ = false;
    std::string errorText_;
};

}  // namespace elvano::database
