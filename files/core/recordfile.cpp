/*
 * Fetches the bytes of record files and lets only a whole number of records through, so that the
 * header's templates can copy them into typed records without a remainder. Sizes are checked here
 * in bytes, while errors are worded in records.
 */
#include "files/core/recordfile.h"

#include <limits>

namespace elvano::files {

std::vector<std::uint8_t> readRecordBytes(const std::string& path, std::size_t recordSize, std::size_t maxRecords)
{
    // The limit is one byte short of maxRecords + 1 records, so a partial record after a full load
    // is reported as such and not as too many. With 12-byte records and maxRecords 2 the limit is
    // 35: 30 bytes end inside record 3. The first branch keeps the product from overflowing.
    const std::size_t maxBytes = maxRecords > std::numeric_limits<std::size_t>::max() / recordSize - 1
                                     ? std::numeric_limits<std::size_t>::max()
                                     : (maxRecords + 1) * recordSize - 1;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readWholeFile(path, maxBytes);
    } catch (const FileError& e) {
        // Only the byte limit's error is reworded as a record count; others pass unchanged.
        if (e.kind() != FileErrorKind::Capacity) throw;
        throw FileError(FileErrorKind::Capacity, path,
                        "the file holds more than " + std::to_string(maxRecords) +
                            " records, the most that can be loaded");
    }
    if (bytes.size() % recordSize != 0)
        throw FileError(FileErrorKind::Read, path,
                        "the file ends inside record " + std::to_string(bytes.size() / recordSize + 1) + " (" +
                            std::to_string(bytes.size()) + " bytes are not a whole number of " +
                            std::to_string(recordSize) + "-byte records)");
    return bytes;
}

std::vector<std::uint8_t> readLeadingRecordBytes(const std::string& path, std::size_t recordSize, std::size_t n)
{
    std::vector<std::uint8_t> bytes = readFileStart(path, recordSize * n);
    if (bytes.size() % recordSize != 0)
        throw FileError(FileErrorKind::Read, path,
                        "the file ends inside record " + std::to_string(bytes.size() / recordSize + 1));
    return bytes;
}

}  // namespace elvano::files
