/*
 * Turns a table description into the bytes of a dBase III file, and wraps native files so that a
 * test can make one operation fail. Files from FaultyFileSystem::Open() and Create() come back
 * inside a FaultyFile, which asks hit() before it passes on a write, truncation, sync or close.
 * The counter lives in the file system, so it runs on across the files opened through it, and the
 * file system must outlive them.
 */
#include "database/tests/dbftestutil.h"

#include <algorithm>
#include <filesystem>

namespace dbftest {

// Starts at 1 for the deletion mark in front of the fields: lengths 10 and 5 give 16.
std::uint16_t recordSize(const TableDef& def)
{
    int n = 1;
    for (const auto& f : def.fields) n += f.length;
    return std::uint16_t(n);
}

std::uint16_t headerSize(const TableDef& def) { return std::uint16_t(32 + 32 * def.fields.size() + 1); }

std::vector<std::uint8_t> tableBytes(const TableDef& def)
{
    std::vector<std::uint8_t> b(32, 0);
    const auto n = std::uint32_t(def.records.size());
    const std::uint16_t hs = headerSize(def), rs = recordSize(def);
    b[0] = def.version;
    b[1] = def.year;
    b[2] = def.month;
    b[3] = def.day;
    // Low byte first, like the two sizes below: 300 records (0x012C) give 2C 01 00 00.
    for (int k = 0; k < 4; ++k) b[4 + k] = std::uint8_t(n >> (8 * k));
    b[8] = std::uint8_t(hs & 0xFF);
    b[9] = std::uint8_t(hs >> 8);
    b[10] = std::uint8_t(rs & 0xFF);
    b[11] = std::uint8_t(rs >> 8);
    for (const auto& f : def.fields) {
        std::vector<std::uint8_t> d(32, 0);
        // The name may take at most the 11 bytes before the type; the rest of them stay zero.
        std::copy(f.name.begin(), f.name.end(), d.begin());
        d[11] = std::uint8_t(f.type);
        d[16] = std::uint8_t(f.length);
        d[17] = std::uint8_t(f.decimals);
        b.insert(b.end(), d.begin(), d.end());
    }
    b.push_back(0x0D);
    for (const auto& r : def.records) {
        b.push_back(r.deleted ? '*' : ' ');
        for (std::size_t i = 0; i < def.fields.size(); ++i) {
            const auto& f = def.fields[i];
            // A record may list fewer values than there are fields; the missing ones become
            // blanks.
            std::string v = i < r.values.size() ? r.values[i] : std::string();
            // Cut first, so that the subtraction for the padding cannot go below zero. With length
            // 5, a numeric 42 becomes three blanks and 42.
            v = v.substr(0, std::size_t(f.length));
            const std::string pad(std::size_t(f.length) - v.size(), ' ');
            v = f.type == 'C' ? v + pad : pad + v;
            b.insert(b.end(), v.begin(), v.end());
        }
    }
    b.push_back(0x1A);
    return b;
}

std::string bytesToString(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

namespace {

class FaultyFile : public elvano::database::DbfFile {
public:
    FaultyFile(FaultyFileSystem& fs, std::unique_ptr<elvano::database::DbfFile> inner)
        : fs_(fs), inner_(std::move(inner))
    {
    }
    bool Read(std::uint64_t pos, void* buf, std::size_t n) override { return inner_->Read(pos, buf, n); }
    bool Write(std::uint64_t pos, const void* buf, std::size_t n) override
    {
        if (fs_.hit(Op::Write)) {
            // Of ten bytes five reach the file, of a single byte none.
            if (fs_.partialWrite && n > 1) inner_->Write(pos, buf, n / 2);
            return false;
        }
        return inner_->Write(pos, buf, n);
    }
    bool Size(std::uint64_t& out) override { return inner_->Size(out); }
    bool Truncate(std::uint64_t size) override { return !fs_.hit(Op::Truncate) && inner_->Truncate(size); }
    bool Sync() override { return !fs_.hit(Op::Sync) && inner_->Sync(); }
    unsigned Permissions() override { return inner_->Permissions(); }
    bool Close() override
    {
        // The inner file is closed even when a failure is due, so that its handle does not stay
        // open.
        const bool fails = fs_.hit(Op::Close);
        return inner_->Close() && !fails;
    }

private:
    FaultyFileSystem& fs_;
    std::unique_ptr<elvano::database::DbfFile> inner_;
};

}  // namespace

bool FaultyFileSystem::hit(Op k)
{
    if (k != kind) return false;
    ++count;
    // With failAt 2 the second operation fails and the third succeeds again. The count is at least
    // 1 here, so 0 never matches.
    return count == failAt;
}

std::unique_ptr<elvano::database::DbfFile> FaultyFileSystem::Open(const std::string& path)
{
    auto f = Native()->Open(path);
    return f ? std::make_unique<FaultyFile>(*this, std::move(f)) : nullptr;
}

std::unique_ptr<elvano::database::DbfFile> FaultyFileSystem::Create(const std::string& path, unsigned permissions)
{
    // Asked before the native call, so a failing creation leaves the disk untouched.
    if (hit(Op::Create)) return nullptr;
    auto f = Native()->Create(path, permissions);
    return f ? std::make_unique<FaultyFile>(*this, std::move(f)) : nullptr;
}

bool FaultyFileSystem::Replace(const std::string& from, const std::string& to)
{
    return !hit(Op::Replace) && Native()->Replace(from, to);
}

bool FaultyFileSystem::Remove(const std::string& path) { return Native()->Remove(path); }
std::string FaultyFileSystem::Resolve(const std::string& path) { return Native()->Resolve(path); }
std::string FaultyFileSystem::Absolute(const std::string& path) { return Native()->Absolute(path); }

std::vector<std::string> listDir(const std::string& dir)
{
    std::vector<std::string> names;
    // The iteration order is unspecified, hence the sort below.
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace dbftest
