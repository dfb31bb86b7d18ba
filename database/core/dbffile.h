// File access of the database engine.  The engine reaches the disk only
// through these two interfaces, so that tests can make any single read,
// write, flush or rename fail and check that the table survives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace elvano::database {

// One open file, addressed by absolute byte positions.
class DbfFile {
public:
    virtual ~DbfFile() = default;
    // Reads exactly n bytes at pos; false when fewer are there or on an error.
    virtual bool Read(std::uint64_t pos, void* buf, std::size_t n) = 0;
    // Writes all n bytes at pos; false on any error (some may have been written).
    virtual bool Write(std::uint64_t pos, const void* buf, std::size_t n) = 0;
    virtual bool Size(std::uint64_t& out) = 0;
    virtual bool Truncate(std::uint64_t size) = 0;
    // Forces what was written onto the disk.
    virtual bool Sync() = 0;
    // Permission bits of the file, given to the file that replaces it.
    virtual unsigned Permissions() = 0;
    virtual bool Close() = 0;
};

class DbfFileSystem {
public:
    virtual ~DbfFileSystem() = default;
    // Opens an existing file for reading and writing; null on failure.
    virtual std::unique_ptr<DbfFile> Open(const std::string& path) = 0;
    // Opens an existing file for reading only (a table that may not be
    // written is still shown); null on failure or where not supported.
    virtual std::unique_ptr<DbfFile> OpenReadOnly(const std::string&) { return nullptr; }
    // Creates (or empties) a file for reading and writing; null on failure.
    virtual std::unique_ptr<DbfFile> Create(const std::string& path, unsigned permissions) = 0;
    // Puts `from` in the place of `to` in one step: `to` is either the old
    // file or the new one, never missing.
    virtual bool Replace(const std::string& from, const std::string& to) = 0;
    virtual bool Remove(const std::string& path) = 0;
    // The path with symbolic links resolved, so that replacing the file
    // replaces the file itself and not a link to it.
    virtual std::string Resolve(const std::string& path) = 0;
    // The absolute form of a path (not resolving links).
    virtual std::string Absolute(const std::string& path) = 0;

    // The file system of the machine.
    static std::shared_ptr<DbfFileSystem> Native();
};

}  // namespace elvano::database
