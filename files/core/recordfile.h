// Typed files: plain sequences of fixed-size records without a header, the
// layout of every binary member of the file family.
//
// A file is read record by record to its end; a file whose size is not a
// whole number of records ends inside a record, which is a read error (the
// trailing bytes are never silently dropped).  A file with more records than
// the caller can hold is refused before anything is loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "files/core/fileio.h"
#include "types/svxtypes.h"

namespace elvano::files {

// Records of a file, as raw bytes: size / recordSize records.  Throws
// FileError: Open, Read (the file ends inside a record), Capacity (more than
// maxRecords records).
std::vector<std::uint8_t> readRecordBytes(const std::string& path, std::size_t recordSize, std::size_t maxRecords);

// The records among the first `count` of the file that exist (fewer when the
// file is shorter).  A short record among them is a read error; bytes beyond
// them are not looked at.
std::vector<std::uint8_t> readLeadingRecordBytes(const std::string& path, std::size_t recordSize, std::size_t count);

template <class R>
std::vector<R> recordsFromBytes(const std::vector<std::uint8_t>& bytes)
{
    static_assert(std::is_trivially_copyable_v<R>);
    std::vector<R> out(bytes.size() / sizeof(R));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(R));
    return out;
}

// Every record of a typed file, at most maxRecords of them.
template <class R>
std::vector<R> readRecords(const std::string& path, std::size_t maxRecords = MessCapacity)
{
    return recordsFromBytes<R>(readRecordBytes(path, sizeof(R), maxRecords));
}

// The first `count` records (or all when the file holds fewer).
template <class R>
std::vector<R> readLeadingRecords(const std::string& path, std::size_t count)
{
    return recordsFromBytes<R>(readLeadingRecordBytes(path, sizeof(R), count));
}

// Replaces the file with exactly these records.
template <class R>
void writeRecords(const std::string& path, std::span<const R> records)
{
    static_assert(std::is_trivially_copyable_v<R>);
    writeFileAtomically(path, records.data(), records.size_bytes());
}
template <class R>
void writeRecords(const std::string& path, const std::vector<R>& records)
{
    writeRecords(path, std::span<const R>(records));
}

// Two-value records (EV, Lalls, MMD) to and from a pair of curves reached
// through PMess pointers (element 1 of each Mess).  The read returns the
// record count; a file with more records than `capacity` is refused.
template <class R>
long readPairRecords(const std::string& path, PMess x, PMess y, std::size_t capacity = MessCapacity)
{
    static_assert(sizeof(R) == 12);
    if (capacity > std::size_t(MessCapacity)) capacity = MessCapacity;
    const std::vector<R> recs = readRecords<R>(path, capacity);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        x[i] = recs[i].x;
        y[i] = recs[i].y;
    }
    return long(recs.size());
}

template <class R>
void writePairRecords(const std::string& path, const Real* x, const Real* y, long n)
{
    static_assert(sizeof(R) == 12);
    svx::checkCount("records to write", n);
    std::vector<R> recs(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) recs[std::size_t(i)] = R{x[i], y[i]};
    writeRecords<R>(path, recs);
}

}  // namespace elvano::files
