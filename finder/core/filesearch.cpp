/*
 * Walks a directory tree, reports the readable files that match a mask through hooks, and formats
 * them as lines of text. searchFiles runs a Walker on the calling thread; for each directory it
 * reports the matching files first and then collects the subdirectories to enter. The walk keeps
 * its own stack instead of recursing. A set of device and inode pairs prevents a second visit, and
 * a stop flag, once set, ends every level.
 */
#include "finder/core/filesearch.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace elvano::finder {

namespace fs = std::filesystem;

std::string attributeText(const FileAttributes& a)
{
    std::string s = "XXXXXX";
    if (a.hidden) s[0] = 'H';
    if (a.system) s[1] = 'S';
    if (a.volumeLabel) s[2] = 'V';
    if (a.directory) s[3] = 'D';
    if (a.archive) s[4] = 'A';
    return s;
}

// The remainders keep each field short enough for the buffer. Adding 100 before the second
// remainder keeps a negative year from printing a sign: -1 gives 99.
std::string dateText(int year, int month, int day)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", month % 100, day % 100, ((year % 100) + 100) % 100);
    return buf;
}

// 1234 becomes "---1234"; from 7 digits on the text is unchanged.
std::string sizeText(std::uintmax_t size)
{
    std::string s = std::to_string(size);
    if (s.size() < 7) s.insert(0, 7 - s.size(), '-');
    return s;
}

// With infos the path starts after 24 characters (7 + 8 + 6 and three blanks) as long as the size
// has at most 7 digits.
std::string listLine(const FoundFile& f, bool withInfos)
{
    const std::string path = f.path.string();
    if (!withInfos) return path;
    return sizeText(f.size) + " " + dateText(f.year, f.month, f.day) + " " + attributeText(f.attributes) + " " + path;
}

namespace {

// Bytes outside A to Z pass unchanged, whatever the locale, so UTF-8 sequences stay intact.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Wildcard match with backtracking to the last "*".
bool globMatch(std::string_view mask, std::string_view name)
{
    std::size_t m = 0, n = 0, star = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || lowerAscii(mask[m]) == lowerAscii(name[n]))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            starName = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last "*" takes one more character and matching resumes behind it.
            // With "*.txt" and "a.b.txt" the first dot fails at "b", so the star grows to "a.b"
            // and the rest fits.
            m = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

// File systems that hold the kernel's own information, by their magic number.
bool isVirtualMagic(unsigned long type)
{
    switch (type) {
    case 0x9fa0UL:      // proc
    case 0x62656572UL:  // sysfs
    case 0x1cd1UL:      // devpts
    case 0x27e0ebUL:    // cgroup
    case 0x63677270UL:  // cgroup2
    case 0x64626720UL:  // debugfs
    case 0x74726163UL:  // tracefs
    case 0x73636673UL:  // securityfs
    case 0x6165676cUL:  // pstore
    case 0xcafe4a11UL:  // bpf
    case 0x62656570UL:  // configfs
    case 0x65735543UL:  // fusectl
    case 0x19800202UL:  // mqueue
    case 0x42494e4dUL:  // binfmt_misc
    case 0xf97cff8cUL:  // selinuxfs
    case 0xde5e81e4UL:  // efivarfs
        return true;
    default: return false;
    }
}

// Compares whole path components, so "/system" is not under "/sys". The root itself counts as
// under it.
bool isUnder(const fs::path& p, const fs::path& root)
{
    auto r = root.begin();
    auto i = p.begin();
    for (; r != root.end(); ++r, ++i)
        if (i == p.end() || *i != *r) return false;
    return true;
}

// When the time cannot be converted, the date keeps the defaults of FoundFile.
void fillDate(std::time_t t, FoundFile& f)
{
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return;
    f.year = tm.tm_year + 1900;
    f.month = tm.tm_mon + 1;
    f.day = tm.tm_mday;
}

// The entry as a listed file, when it is a regular file (through a symbolic
// link or not) that can be opened for reading.  Anything else (directories,
// devices, pipes, sockets, dangling links, unreadable files) is skipped; a
// pipe is never opened, since opening one waits for a writer.
bool readableFile(const fs::path& p, FoundFile& out)
{
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Really opening the file is the test of readability. O_NONBLOCK keeps the call from waiting
    // if the path has become a pipe since the stat.
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    ::close(fd);
    out.path = p;
    out.size = static_cast<std::uintmax_t>(st.st_size);
    fillDate(st.st_mtime, out);
    const std::string name = p.filename().string();
    out.attributes = FileAttributes{};
    out.attributes.hidden = !name.empty() && name[0] == '.';
    out.attributes.archive = true;
    return true;
}

// Serves one search: visited_ and stopped_ are not reset. The mask is copied, but the hooks are
// held by reference and must outlive the walk.
class Walker {
public:
    Walker(std::string_view mask, const SearchHooks& hooks) : mask_(mask), hooks_(hooks) {}

    SearchEnd run(const fs::path& start)
    {
        struct stat st {};
        // stat follows links, so the start may itself be a link to a directory. A start that is
        // missing or no directory ends as Completed with nothing found.
        if (::stat(start.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return SearchEnd::Completed;
        visited_.insert({st.st_dev, st.st_ino});
        // Directories still to be searched, depth first: each level keeps the
        // subdirectories of one directory and the next one to enter.
        struct Level {
            std::vector<fs::path> dirs;
            std::size_t next = 0;
        };
        std::vector<Level> stack;
        stack.push_back({searchDirectory(start, st.st_dev), 0});
        // A stopped searchDirectory returns an empty list, just like a directory without
        // subdirectories; only the flag tells them apart.
        if (stopped_) return SearchEnd::Stopped;
        while (!stack.empty()) {
            Level& top = stack.back();
            if (top.next == top.dirs.size()) {
                stack.pop_back();
                continue;
            }
            // next moves on before the new level is pushed, so the following sibling is taken once
            // that level is popped. The push_back below may move the levels; top must not be used
            // after it.
            const fs::path dir = top.dirs[top.next++];
            struct stat ds {};
            if (::stat(dir.c_str(), &ds) != 0) continue;
            std::vector<fs::path> subdirs = searchDirectory(dir, ds.st_dev);
            if (stopped_) return SearchEnd::Stopped;
            stack.push_back({std::move(subdirs), 0});
        }
        return SearchEnd::Completed;
    }

private:
    bool keepGoing()
    {
        if (!stopped_ && hooks_.keepGoing && !hooks_.keepGoing()) stopped_ = true;
        return !stopped_;
    }

    // Lists the matching files of dir and returns its subdirectories to enter.
    std::vector<fs::path> searchDirectory(const fs::path& dir, dev_t device)
    {
        if (hooks_.directory) hooks_.directory(dir);
        std::vector<fs::path> entries;
        std::error_code ec;
        // The listing is read completely before any hook sees an entry, so no directory stays open
        // during the callbacks or the descent. An error ends the listing but keeps the entries
        // read so far.
        for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
             it.increment(ec))
            entries.push_back(it->path());
        std::vector<fs::path> subdirs;
        for (const fs::path& p : entries) {
            if (!keepGoing()) return {};
            FoundFile f;
            // The mask is tested first, so only files with a matching name are opened.
            if (maskMatches(mask_, p.filename().string()) && readableFile(p, f) && hooks_.found) hooks_.found(f);
        }
        // A second pass, so that all files of this directory are reported before its
        // subdirectories are searched. keepGoing is therefore asked twice per entry.
        for (const fs::path& p : entries) {
            if (!keepGoing()) return {};
            struct stat st {};
            // lstat: a symbolic link to a directory is not followed.
            if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
            // A different device means a mount point; only there is the file system type queried.
            if (st.st_dev != device && isVirtualFileSystem(p)) continue;
            // Catches these directories by path even when they are on the same device as their
            // parent.
            if (isFixedVirtualPath(p)) continue;
            if (!visited_.insert({st.st_dev, st.st_ino}).second) continue;
            subdirs.push_back(p);
        }
        return subdirs;
    }

    static bool isFixedVirtualPath(const fs::path& p)
    {
        const fs::path n = p.lexically_normal();
        return n == "/proc" || n == "/sys" || n == "/dev";
    }

    std::string mask_;
    const SearchHooks& hooks_;
    std::set<std::pair<dev_t, ino_t>> visited_;
    bool stopped_ = false;
};

}  // namespace

bool maskMatches(std::string_view mask, std::string_view name)
{
    if (mask.empty() || name.empty()) return false;
    if (globMatch(mask, name)) return true;
    // "README" fails "*.*" at first but matches as "README.", while "a.txt" already has a dot and
    // gets no second try with "*.".
    return name.find('.') == std::string_view::npos && globMatch(mask, std::string(name) + ".");
}

// The path is resolved first, so a link into "/proc" is recognised. A directory whose type cannot
// be queried counts as an ordinary one.
bool isVirtualFileSystem(const fs::path& directory)
{
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(directory, ec);
    if (!ec)
        for (const char* root : {"/proc", "/sys", "/dev"})
            if (isUnder(canonical, root)) return true;
    struct statfs sf {};
    if (::statfs(directory.c_str(), &sf) != 0) return false;
    return isVirtualMagic(static_cast<unsigned long>(sf.f_type));
}

SearchEnd searchFiles(const fs::path& start, std::string_view mask, const SearchHooks& hooks)
{
    Walker w(mask, hooks);
    return w.run(start);
}

StartKind startKindOf(const fs::path& file)
{
    struct stat st {};
    // The test for a regular file is needed because directories usually carry execute permission
    // too.
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0)
        return StartKind::Program;
    return StartKind::Association;
}

}  // namespace elvano::finder
