// Helpers of the database tests: an independent writer of dBase III table
// bytes (the oracle for byte-exact checks) and a file system that fails a
// chosen operation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/core/dbffile.h"

namespace dbftest {

struct FieldDef {
    std::string name;
    char type;
    int length;
    int decimals = 0;
};

struct RecordDef {
    bool deleted;
    std::vector<std::string> values;  // raw file bytes of each field, padded by the writer
};

struct TableDef {
    std::vector<FieldDef> fields;
    std::vector<RecordDef> records;
    std::uint8_t version = 0x03;
    std::uint8_t year = 96, month = 3, day = 5;
};

// The bytes of a table: header, descriptors, terminator, records, end mark.
// Character values are padded with blanks on the right, the others on the
// left, to the field length.
std::vector<std::uint8_t> tableBytes(const TableDef& def);
std::uint16_t recordSize(const TableDef& def);
std::uint16_t headerSize(const TableDef& def);

std::string bytesToString(const std::vector<std::uint8_t>& b);

// The kinds of operation the faulty file system can make fail.
enum class Op { Create, Write, Truncate, Sync, Close, Replace };

// Passes everything to the native file system, counting the operations of
// one kind, and fails the failAt-th of them (1-based; 0 never).  A failing
// write may first write half of its bytes, as a full disk does.
class FaultyFileSystem : public elvano::database::DbfFileSystem {
public:
    Op kind = Op::Write;
    int failAt = 0;
    bool partialWrite = false;
    int count = 0;  // operations of `kind` seen so far

    std::unique_ptr<elvano::database::DbfFile> Open(const std::string& path) override;
    std::unique_ptr<elvano::database::DbfFile> Create(const std::string& path, unsigned permissions) override;
    bool Replace(const std::string& from, const std::string& to) override;
    bool Remove(const std::string& path) override;
    std::string Resolve(const std::string& path) override;
    std::string Absolute(const std::string& path) override;

    // True when this operation of kind k is the one that fails.
    bool hit(Op k);
};

// The files in a directory, sorted.
std::vector<std::string> listDir(const std::string& dir);

}  // namespace dbftest
