// The one error type of the measurement file readers and writers.
//
// A FileError is an svx::LibError, so a shared library that reads or writes
// files through this code reports the matching code of svxabi.h without any
// translation of its own (svx::guarded turns it into the library status).
#pragma once

#include <string>

#include "types/svxstatus.h"

namespace elvano::files {

enum class FileErrorKind {
    Open,      // the file does not exist or cannot be opened or created
    Read,      // a read failed or the file ended inside a record or a line
    Format,    // the content is not of the expected layout
    Write,     // the file could not be written completely
    Capacity,  // the file holds more records or lines than may be loaded
};

class FileError : public svx::LibError {
public:
    FileError(FileErrorKind kind, std::string path, std::string detail);

    FileErrorKind kind() const noexcept { return kind_; }
    // The path as given by the caller.
    const std::string& path() const noexcept { return path_; }
    // What went wrong, without the path ("line 9 is missing").
    const std::string& detail() const noexcept { return detail_; }

private:
    FileErrorKind kind_;
    std::string path_;
    std::string detail_;
};

// The svxabi.h code that a failure of this kind is reported with.
int abiCode(FileErrorKind kind) noexcept;

}  // namespace elvano::files
