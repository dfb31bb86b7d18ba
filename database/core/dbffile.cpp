/*
 * Provides the table engine's file access with POSIX calls. The file system object opens or
 * creates a descriptor and hands it to a NativeFile, which owns it and closes it in its destructor
 * at the latest. Reads and writes carry their own position, so no file offset has to be kept
 * between calls. A failed open or transfer is reported by a null pointer or false.
 */
#include "database/core/dbffile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace elvano::database {

namespace {

class NativeFile final : public DbfFile {
public:
    explicit NativeFile(int fd) : fd_(fd) {}
    ~NativeFile() override { Close(); }

    // Succeeds only with all n bytes. pread() may deliver fewer: if 60 of 100 arrive, the loop
    // asks for 40 more at pos + 60. End of file gives 0 and so false, with the buffer perhaps
    // partly filled.
    bool Read(std::uint64_t pos, void* buf, std::size_t n) override
    {
        auto* p = static_cast<char*>(buf);
        while (n > 0) {
            const ssize_t r = ::pread(fd_, p, n, off_t(pos));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            p += r;
            pos += std::uint64_t(r);
            n -= std::size_t(r);
        }
        return true;
    }

    // Repeats like Read(). After false, some of the bytes may already be in the file.
    bool Write(std::uint64_t pos, const void* buf, std::size_t n) override
    {
        const auto* p = static_cast<const char*>(buf);
        while (n > 0) {
            const ssize_t r = ::pwrite(fd_, p, n, off_t(pos));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            p += r;
            pos += std::uint64_t(r);
            n -= std::size_t(r);
        }
        return true;
    }

    bool Size(std::uint64_t& out) override
    {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return false;
        out = std::uint64_t(st.st_size);
        return true;
    }

    // A size above the present one extends the file with zero bytes.
    bool Truncate(std::uint64_t size) override
    {
        for (;;) {
            if (::ftruncate(fd_, off_t(size)) == 0) return true;
            if (errno != EINTR) return false;
        }
    }

    bool Sync() override { return ::fsync(fd_) == 0; }

    unsigned Permissions() override
    {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return 0644;
        // Drops the file type bits: a mode of 0100644 gives 0644.
        return unsigned(st.st_mode) & 07777u;
    }

    bool Close() override
    {
        if (fd_ < 0) return true;
        const int r = ::close(fd_);
        // Cleared even when close() fails, because the number may soon belong to another file and
        // must not be closed again. Later calls return true.
        fd_ = -1;
        return r == 0;
    }

private:
    int fd_;
};

// Opens a regular file only.  O_NONBLOCK keeps a named pipe from waiting for
// a writer; it is cleared again for the regular file.
std::unique_ptr<DbfFile> openRegular(const std::string& path, int mode)
{
    const int fd = ::open(path.c_str(), mode | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Tests the open descriptor and not the path, so the file examined is the one that will be
    // used. A directory opened for reading is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<NativeFile>(fd);
}

class NativeFileSystem final : public DbfFileSystem {
public:
    std::unique_ptr<DbfFile> Open(const std::string& path) override { return openRegular(path, O_RDWR); }
    std::unique_ptr<DbfFile> OpenReadOnly(const std::string& path) override { return openRegular(path, O_RDONLY); }

    std::unique_ptr<DbfFile> Create(const std::string& path, unsigned permissions) override
    {
        // An existing file is emptied. O_NOFOLLOW makes the open fail when the last path component
        // is a symbolic link, and the process umask can narrow the permissions further.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, permissions & 0777u);
        if (fd < 0) return nullptr;
        return std::make_unique<NativeFile>(fd);
    }

    // Syncs only the directory, so the contents of `from` need their own Sync() beforehand. Once
    // the rename is done the result is true, whatever the directory sync gives.
    bool Replace(const std::string& from, const std::string& to) override
    {
        if (::rename(from.c_str(), to.c_str()) != 0) return false;
        // Make the new directory entry durable as well.
        const std::string dir = std::filesystem::path(to).parent_path().string();
        // A bare file name has an empty parent path, which stands for the working directory.
        const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        return true;
    }

    bool Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

    std::string Resolve(const std::string& path) override
    {
        std::error_code ec;
        // canonical() follows links and needs an existing path; on failure the path comes back as
        // given.
        auto p = std::filesystem::canonical(path, ec);
        return ec ? path : p.string();
    }

    std::string Absolute(const std::string& path) override
    {
        std::error_code ec;
        auto p = std::filesystem::absolute(path, ec);
        // Works on the text alone without following links: "/a/b/../c.dbf" becomes "/a/c.dbf".
        return ec ? path : p.lexically_normal().string();
    }
};

}  // namespace

std::shared_ptr<DbfFileSystem> DbfFileSystem::Native()
{
    static const std::shared_ptr<DbfFileSystem> fs = std::make_shared<NativeFileSystem>();
    return fs;
}

}  // namespace elvano::database
