/*
 * Opens, reads and replaces whole files through POSIX calls and turns a failure into a FileError
 * with the path the caller gave. Both read functions go through openForReading, which falls back
 * on resolveExisting for another spelling of the extension, and then through readUpTo, which hides
 * short reads. Writing splits in two: a temporary of a result set is written in place, while other
 * targets get a hidden temporary that is flushed, closed and renamed, in that order. Failure paths
 * that clean up save errno first, because close and unlink may change it.
 */
#include "files/core/fileio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/core/family.h"
#include "files/core/resultset.h"

namespace elvano::files {

// The base class is initialised first, so the message is built from path and detail while both
// still hold their text; the members take them over by move afterwards.
FileError::FileError(FileErrorKind kind, std::string path, std::string detail)
    : svx::LibError(abiCode(kind), path + ": " + detail),
      kind_(kind),
      path_(std::move(path)),
      detail_(std::move(detail))
{
}

int abiCode(FileErrorKind kind) noexcept
{
    // A layout error shares the code of a read error, so a caller that sees just the number can't
    // tell the two apart; kind() still can.
    switch (kind) {
    case FileErrorKind::Open: return SVX_ERR_FILE_OPEN;
    case FileErrorKind::Read: return SVX_ERR_FILE_READ;
    case FileErrorKind::Format: return SVX_ERR_FILE_READ;
    case FileErrorKind::Write: return SVX_ERR_FILE_WRITE;
    case FileErrorKind::Capacity: return SVX_ERR_CAPACITY;
    }
    return SVX_ERR_INTERNAL;
}

namespace {

std::string errnoText(int e) { return std::strerror(e); }

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Closes a descriptor on every path out of a function.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor to the caller and leaves -1 behind, so the destructor does not close
    // the number a second time; by then another thread could have been given it.
    int release()
    {
        int f = fd_;
        fd_ = -1;
        return f;
    }

private:
    int fd_;
};

int openForReading(const std::string& path, std::string* resolved)
{
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a
    // writer forever; it is refused below like any file that is not regular.
    // For a regular file the flag changes nothing.
    auto open = [](const std::string& p) {
        int fd;
        do {
            fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        } while (fd < 0 && errno == EINTR);
        return fd;
    };
    // The name as given; another letter case of its extension only when no
    // file has that name.
    *resolved = path;
    int fd = open(path);
    // errno is copied at once, because the directory search in resolveExisting makes calls of its
    // own that may overwrite it.
    int e = errno;
    if (fd < 0 && e == ENOENT) {
        *resolved = resolveExisting(path);
        if (*resolved != path) {
            fd = open(*resolved);
            e = errno;
        }
    }
    if (fd < 0) throw FileError(FileErrorKind::Open, path, "cannot open the file (" + errnoText(e) + ")");
    struct stat st {};
    // The check is made on the open descriptor, so it describes the very file that will be read
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError(FileErrorKind::Open, path, "is not a regular file");
    }
    return fd;
}

// Reads up to `want` bytes; returns how many were read (less only at the end).
std::size_t readUpTo(int fd, std::uint8_t* out, std::size_t want, const std::string& path)
{
    std::size_t got = 0;
    while (got < want) {
        const ssize_t r = ::read(fd, out + got, want - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileErrorKind::Read, path, "read error (" + errnoText(errno) + ")");
        }
        if (r == 0) break;
        got += std::size_t(r);
    }
    return got;
}

// A temporary of a result set is written in place: it is the temporary, and
// the set's commit flushes and renames it.
void writeResultSetTemporary(const std::string& path, const void* data, std::size_t size)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw FileError(FileErrorKind::Open, path, "cannot create the file (" + errnoText(errno) + ")");
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t w = ::write(fd, p + done, size - done);
        if (w < 0 && errno == EINTR) continue;
        // A write that takes 0 bytes sets no errno; it is reported as a full disk instead of being
        // repeated without end.
        if (w <= 0) {
            const int e = w < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(path.c_str());
            throw FileError(FileErrorKind::Write, path, "cannot write the file (" + errnoText(e) + ")");
        }
        done += std::size_t(w);
    }
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(path.c_str());
        throw FileError(FileErrorKind::Write, path, "cannot write the file (" + errnoText(e) + ")");
    }
}

}  // namespace

std::string resolveExisting(const std::string& path)
{
    if (exists(path)) return path;
    const PathParts parts = splitPath(path);
    if (parts.extension.empty()) return path;
    // A batch has read this folder already.
    if (const std::optional<std::string> known =
            resultset_detail::lookupFolder(parts.directory, parts.name, parts.extension))
        return known->empty() ? path : parts.directory + *known;
    const std::string dir = parts.directory.empty() ? std::string(".") : parts.directory;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return path;
    const std::string wantExt = lowerAscii(parts.extension);
    std::vector<std::string> matches;
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        // The two extensions differ at most in letter case, so a match has exactly this length;
        // the test also makes the substr below valid.
        if (n.size() != parts.name.size() + parts.extension.size()) continue;
        if (n.compare(0, parts.name.size(), parts.name) != 0) continue;
        if (lowerAscii(std::string_view(n).substr(parts.name.size())) != wantExt) continue;
        matches.push_back(n);
    }
    ::closedir(d);
    if (matches.empty()) return path;
    std::sort(matches.begin(), matches.end());
    // With a.QZX and a.Qzx present and a.qzx asked for, neither equals the lower-case name, so the
    // sorted list gives a.QZX, since Z comes before z in byte order.
    const std::string exact = parts.name + wantExt;
    const auto it = std::find(matches.begin(), matches.end(), exact);
    return parts.directory + (it != matches.end() ? *it : matches.front());
}

std::vector<std::uint8_t> readWholeFile(const std::string& path, std::size_t maxBytes)
{
    std::string resolved;
    Fd fd(openForReading(path, &resolved));
    std::vector<std::uint8_t> data;
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t got = readUpTo(fd.get(), chunk, sizeof chunk, path);
        // Tested before the chunk is appended, so the buffer does not grow past maxBytes and a
        // file of exactly that size still passes.
        if (data.size() + got > maxBytes)
            throw FileError(FileErrorKind::Capacity, path,
                            "the file is larger than " + std::to_string(maxBytes) + " bytes");
        data.insert(data.end(), chunk, chunk + got);
        // A chunk that is not full means the end. A file of 131072 bytes fills two chunks and ends
        // on a third of 0 bytes.
        if (got < sizeof chunk) break;
    }
    return data;
}

std::vector<std::uint8_t> readFileStart(const std::string& path, std::size_t maxBytes)
{
    std::string resolved;
    Fd fd(openForReading(path, &resolved));
    std::vector<std::uint8_t> data(maxBytes);
    data.resize(readUpTo(fd.get(), data.data(), maxBytes, path));
    return data;
}

void writeFileAtomically(const std::string& path, const void* data, std::size_t size)
{
    const PathParts parts = splitPath(path);
    if (parts.name.empty() && parts.extension.empty()) throw FileError(FileErrorKind::Open, path, "no file name given");
    if (isResultSetTemporary(path)) {
        writeResultSetTemporary(path, data, size);
        return;
    }
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // Beside the target (so that the rename stays on one file system),
        // hidden, and short enough for any target name.
        temp = parts.directory + "." + (parts.name + parts.extension).substr(0, 40) + ".~" +
               std::to_string(uniqueToken() & 0xffffffffu) + ".tmp";
        // O_EXCL refuses a name that is already taken: EEXIST leads to a new token, up to 100
        // attempts, while another error ends the loop at once.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) throw FileError(FileErrorKind::Open, path, "cannot create the file (" + errnoText(errno) + ")");
    Fd guard(fd);
    auto fail = [&](const std::string& what) {
        const int e = errno;
        ::close(guard.release());
        ::unlink(temp.c_str());
        throw FileError(FileErrorKind::Write, path, what + " (" + errnoText(e) + ")");
    };
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t w = ::write(fd, p + done, size - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            fail("cannot write the file");
        }
        done += std::size_t(w);
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file. EINVAL and EROFS are passed over, since fsync gives them for descriptors
    // that don't support syncing.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) fail("cannot write the file");
    // Some file systems report a failed write as late as close, so its result decides whether the
    // old file may be replaced.
    if (::close(guard.release()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        throw FileError(FileErrorKind::Write, path, "cannot write the file (" + errnoText(e) + ")");
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        throw FileError(FileErrorKind::Write, path, "cannot replace the file (" + errnoText(e) + ")");
    }
}

}  // namespace elvano::files
