#include "files/core/resultset.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <limits.h>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <thread>
#include <time.h>
#include <unistd.h>

#include "files/core/family.h"
#include "files/core/fileio.h"
#include "files/core/keyvalue.h"

namespace elvano::files {

namespace {

constexpr std::string_view TempMark = resultset_detail::TempMark;
constexpr std::size_t GenerationDigits = resultset_detail::GenerationDigits;
constexpr std::string_view ManifestHead = "ELVANO result set";
// Members are small (at most a few hundred kilobytes); a manifest line names one.
constexpr std::size_t MaxMemberBytes = 64u << 20;

std::string errnoText(int e) { return std::strerror(e); }

std::string hex(std::uint64_t v, int digits = 16)
{
    static const char* d = "0123456789abcdef";
    std::string s(std::size_t(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[std::size_t(i)] = d[v & 15];
    return s;
}

bool isHex(std::string_view s) { return resultset_detail::isHex(s); }

std::string newGeneration() { return hex(uniqueToken()); }

// The part of a sample name used in its temporaries: the whole name when the
// temporary stays within a file name's limit, else its start and a hash.
std::string tempNamePart(const std::string& name)
{
    constexpr std::size_t Limit = NAME_MAX - 1 - TempMark.size() - GenerationDigits - 8;
    if (name.size() <= Limit) return name;
    return name.substr(0, Limit - 9) + "~" + hex(fnv1a64(name.data(), name.size()), 8);
}

struct Content {
    bool exists = false;
    std::uint64_t size = 0, hash = 0;
};

Content contentAt(int dirFd, const std::string& name)
{
    Content c;
    int fd;
    do {
        fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return c;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) > MaxMemberBytes) {
        ::close(fd);
        return c;
    }
    c.exists = true;
    c.hash = fnv1a64(nullptr, 0);
    char buf[65536];
    for (;;) {
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            if (r < 0) c.exists = false;
            break;
        }
        c.size += std::uint64_t(r);
        c.hash = fnv1a64(buf, std::size_t(r), c.hash);
    }
    ::close(fd);
    return c;
}

// The bytes of a regular file of at most MaxMemberBytes (false when it cannot
// be read whole).
bool readMemberAt(int dirFd, const std::string& name, std::string& out)
{
    out.clear();
    int fd;
    do {
        fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) <= MaxMemberBytes;
    if (ok) {
        // One read more than the size tells a file that grew meanwhile.
        out.resize(std::size_t(st.st_size) + 1);
        std::size_t got = 0;
        for (;;) {
            const ssize_t r = ::read(fd, out.data() + got, out.size() - got);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) ok = false;
            if (r <= 0) break;
            got += std::size_t(r);
            if (got == out.size()) {
                if (out.size() > MaxMemberBytes) {
                    ok = false;
                    break;
                }
                out.resize(out.size() * 2);
            }
        }
        out.resize(got);
    }
    ::close(fd);
    return ok;
}

std::string readSmallFileAt(int dirFd, const std::string& name, bool& ok)
{
    ok = false;
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {};
    struct stat st {};
    std::string s;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < (1 << 20)) {
        char buf[4096];
        ssize_t r;
        while ((r = ::read(fd, buf, sizeof buf)) > 0 || (r < 0 && errno == EINTR))
            if (r > 0) s.append(buf, std::size_t(r));
        ok = r == 0;
    }
    ::close(fd);
    return s;
}

// A parsed manifest.
struct Manifest {
    std::string generation;
    struct Entry {
        std::string extension;
        std::uint64_t size = 0, hash = 0;
    };
    std::vector<Entry> members, inputs;
    // The manifests written with this one (by one writer): a set is
    // completed only together with them.
    std::vector<std::string> sets;
};

bool parseManifest(const std::string& text, Manifest& m)
{
    std::size_t pos = 0;
    bool head = false;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) return false;  // a manifest ends with its line end
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!head) {
            if (line != ManifestHead) return false;
            head = true;
            continue;
        }
        char kind[16], ext[16], h[20], g[20];
        unsigned long long size = 0;
        if (std::sscanf(line.c_str(), "generation %17s", g) == 1) {
            m.generation = g;
        } else if (line.rfind("sets ", 0) == 0) {
            std::size_t pos = 5;
            while (pos < line.size()) {
                const std::size_t end = std::min(line.find(' ', pos), line.size());
                if (end > pos) m.sets.push_back(line.substr(pos, end - pos));
                pos = end + 1;
            }
        } else if (std::sscanf(line.c_str(), "%15s %15s %llu %17s", kind, ext, &size, h) == 4 &&
                   (std::strcmp(kind, "member") == 0 || std::strcmp(kind, "input") == 0) && std::strlen(h) == 16 &&
                   isHex(h)) {
            Manifest::Entry e{ext, size, std::stoull(h, nullptr, 16)};
            (std::strcmp(kind, "member") == 0 ? m.members : m.inputs).push_back(e);
        } else {
            return false;
        }
    }
    return head && m.generation.size() == GenerationDigits && !m.members.empty();
}

bool matches(const Content& c, const Manifest::Entry& e) { return c.exists && c.size == e.size && c.hash == e.hash; }

[[noreturn]] void throwErrno(FileErrorKind kind, const std::string& path, const std::string& what, int e)
{
    throw FileError(kind, path, what + " (" + errnoText(e) + ")");
}

}  // namespace

std::uint64_t fnv1a64(const void* data, std::size_t size, std::uint64_t h)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

std::string_view manifestExtension(ResultSetKind kind)
{
    switch (kind) {
    case ResultSetKind::Concentration: return ".cset";
    case ResultSetKind::LightScattering: return ".lset";
    case ResultSetKind::Extrapolation: return ".xset";
    }
    return ".cset";
}

const std::vector<std::string_view>& resultSetMembers(ResultSetKind kind)
{
    static const std::vector<std::string_view> conc = {ext::ElutionVolume, ext::Eluogram, ext::Distribution,
                                                       ext::ConcResults, ext::ConcResultExtras};
    static const std::vector<std::string_view> lalls = {ext::LallsMass, ext::DesmearTrace, ext::PeakLine,
                                                        ext::LallsResults};
    static const std::vector<std::string_view> extrapolation = {ext::PeakLine, ext::ExtrapolatedMmd,
                                                                ext::ExtrapolatedText};
    switch (kind) {
    case ResultSetKind::Concentration: return conc;
    case ResultSetKind::LightScattering: return lalls;
    case ResultSetKind::Extrapolation: return extrapolation;
    }
    return conc;
}

// ---------------------------------------------------------------------------
// FolderIndex

namespace {
// Lookups (every reader of every evaluation thread) share it; only adding
// or removing a name takes it alone.
std::shared_mutex& indexMutex()
{
    static std::shared_mutex m;
    return m;
}
std::string stemOf(const std::string& entry)
{
    const std::size_t dot = entry.rfind('.');
    return dot == std::string::npos ? entry : entry.substr(0, dot);
}
}  // namespace

FolderIndex::FolderIndex(const std::string& directory) : directory_(directory)
{
    const std::string dir = directory.empty() ? std::string(".") : directory;
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) throwErrno(FileErrorKind::Open, dir, "cannot open the folder", errno);
    const int listFd = ::dup(fd_);
    DIR* d = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!d) {
        const int e = errno;
        if (listFd >= 0) ::close(listFd);
        ::close(fd_);
        throwErrno(FileErrorKind::Open, dir, "cannot read the folder", e);
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (isResultSetTemporary(n))
            temporaries_.insert(n);
        else
            byStem_.emplace(stemOf(n), n);
    }
    ::closedir(d);
}

FolderIndex::~FolderIndex()
{
    if (fd_ >= 0) ::close(fd_);
}

std::string FolderIndex::memberName(const std::string& name, std::string_view extension) const
{
    const std::string wanted = name + std::string(extension);
    std::shared_lock<std::shared_mutex> lock(indexMutex());
    std::string best;
    for (auto [it, end] = byStem_.equal_range(name); it != end; ++it) {
        const std::string& n = it->second;
        if (n.size() != wanted.size() || lowerAscii(std::string_view(n).substr(name.size())) != extension) continue;
        if (n == wanted) return n;
        if (best.empty() || n < best) best = n;
    }
    return best.empty() ? wanted : best;
}

std::unique_ptr<FolderIndex::Registration> FolderIndex::registerForReaders() const
{
    resultset_detail::registerFolder(directory_, this,
                                     [](const void* index, const std::string& name, const std::string& extension) {
                                         const auto* self = static_cast<const FolderIndex*>(index);
                                         const std::string lower = lowerAscii(extension);
                                         const std::string found = self->memberName(name, lower);
                                         std::shared_lock<std::shared_mutex> lock(indexMutex());
                                         for (auto [it, end] = self->byStem_.equal_range(name); it != end; ++it)
                                             if (it->second == found) return found;
                                         return std::string();
                                     });
    return std::unique_ptr<Registration>(new Registration{this});
}

std::vector<std::string> FolderIndex::temporariesOf(const std::string& name) const
{
    const std::string prefix = "." + tempNamePart(name) + std::string(TempMark);
    std::shared_lock<std::shared_mutex> lock(indexMutex());
    std::vector<std::string> out;
    for (auto it = temporaries_.lower_bound(prefix);
         it != temporaries_.end() && it->compare(0, prefix.size(), prefix) == 0; ++it)
        if (it->size() > prefix.size() + GenerationDigits && (*it)[prefix.size() + GenerationDigits] == '.')
            out.push_back(*it);
    return out;
}

void FolderIndex::added(const std::string& entry)
{
    std::unique_lock<std::shared_mutex> lock(indexMutex());
    if (isResultSetTemporary(entry)) {
        temporaries_.insert(entry);
        return;
    }
    for (auto [it, end] = byStem_.equal_range(stemOf(entry)); it != end; ++it)
        if (it->second == entry) return;
    byStem_.emplace(stemOf(entry), entry);
}

void FolderIndex::removed(const std::string& entry)
{
    std::unique_lock<std::shared_mutex> lock(indexMutex());
    if (isResultSetTemporary(entry)) {
        temporaries_.erase(entry);
        return;
    }
    for (auto [it, end] = byStem_.equal_range(stemOf(entry)); it != end; ++it)
        if (it->second == entry) {
            byStem_.erase(it);
            return;
        }
}

// ---------------------------------------------------------------------------
// Reading a set

ResultSetState checkResultSet(const std::string& sampleFile, ResultSetKind kind)
{
    ResultSetState state;
    const PathParts parts = splitPath(sampleFile);
    std::unique_ptr<FolderIndex> index;
    try {
        index = std::make_unique<FolderIndex>(parts.directory);
    } catch (const FileError&) {
        return state;
    }
    auto manifestOf = [&](ResultSetKind k, Manifest& m) {
        bool ok = false;
        const std::string text = readSmallFileAt(index->fd(), index->memberName(parts.name, manifestExtension(k)), ok);
        return ok && parseManifest(text, m);
    };
    Manifest m;
    const std::string manifestName = index->memberName(parts.name, manifestExtension(kind));
    bool read = false;
    const std::string text = readSmallFileAt(index->fd(), manifestName, read);
    if (!read) return state;
    // The first problem gives the reason; every member is looked at.
    auto notWhole = [&](const std::string& en, const std::string& de) {
        if (state.status != ResultSetState::NotWhole) {
            state.reason = en;
            state.reasonGerman = de;
        }
        state.status = ResultSetState::NotWhole;
        return state;
    };
    if (!parseManifest(text, m))
        return notWhole("the record " + manifestName + " of the result files is damaged",
                        "der Nachweis " + manifestName + " der Ergebnisdateien ist beschädigt");
    state.generation = m.generation;
    for (const Manifest::Entry& e : m.members) {
        const std::string member = index->memberName(parts.name, e.extension);
        const Content c = contentAt(index->fd(), member);
        if (matches(c, e)) continue;
        // The desmearing replaces the constants of the light-scattering
        // path; a ".pka" the extrapolation set records is its own.
        Manifest x;
        if (kind == ResultSetKind::LightScattering && e.extension == ext::PeakLine &&
            manifestOf(ResultSetKind::Extrapolation, x)) {
            const auto it = std::find_if(x.members.begin(), x.members.end(),
                                         [&](const Manifest::Entry& xe) { return xe.extension == e.extension; });
            if (it != x.members.end() && matches(c, *it)) continue;
        }
        if (!c.exists) {
            state.missing.push_back(e.extension);
            notWhole(member + " is missing from the result files of one evaluation",
                     member + " fehlt in den Ergebnisdateien einer Auswertung");
        } else {
            state.differing.push_back(e.extension);
            notWhole(member + " comes from another evaluation than the other result files",
                     member + " stammt aus einer anderen Auswertung als die übrigen Ergebnisdateien");
        }
    }
    for (const Manifest::Entry& e : m.inputs) {
        const std::string member = index->memberName(parts.name, e.extension);
        if (!matches(contentAt(index->fd(), member), e)) {
            state.differing.push_back(e.extension);
            notWhole("the results were computed from an earlier " + member + ", which has been replaced since",
                     "die Ergebnisse wurden aus einer früheren " + member +
                         " berechnet, die inzwischen ersetzt worden ist");
        }
    }
    if (state.status != ResultSetState::NotWhole) state.status = ResultSetState::Whole;
    return state;
}

// ---------------------------------------------------------------------------
// The memory stage

namespace {

std::atomic<int> stageWanted{1};

constexpr std::string_view StagePrefix = "elvano-stage-";
// A stage being made (it is locked, then renamed to its stage name).
constexpr std::string_view NewStagePrefix = ".elvano-new-";

// Removes the folder `name` in dirFd with the files in it, and the folders
// in it with theirs.
void removeTreeAt(int dirFd, const std::string& name)
{
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        if (DIR* d = ::fdopendir(fd)) {
            std::vector<std::pair<std::string, bool>> entries;
            while (const dirent* e = ::readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..") entries.emplace_back(n, e->d_type == DT_DIR);
            }
            for (const auto& [n, dir] : entries) {
                if (dir)
                    removeTreeAt(::dirfd(d), n);
                else
                    ::unlinkat(::dirfd(d), n.c_str(), 0);
            }
            ::closedir(d);
        } else {
            ::close(fd);
        }
    }
    ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
}

// The folder in memory where this process's writers stage their temporaries
// (one folder per writer in it).  It lies on a memory file system (tmpfs)
// of the user; the process holds an advisory lock on it, so that the next
// process that finds it unlocked (its owner was killed) removes it.
struct StageRoot {
    std::string path;  // ends in '/'
    int fd = -1;
    pid_t owner = 0;
};

void removeStageRoot();

}  // namespace

namespace resultset_detail {
void removeOrphanStages(const std::string& base);
}

namespace {

const StageRoot* stageRoot()
{
    static StageRoot root;
    static std::once_flag once;
    std::call_once(once, [] {
        std::vector<std::string> bases;
        if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x == '/') bases.push_back(x);
        bases.push_back("/dev/shm");
        for (std::string base : bases) {
            while (base.size() > 1 && base.back() == '/') base.pop_back();
            struct statfs fs {};
            constexpr long TmpfsMagic = 0x01021994, RamfsMagic = 0x858458f6;
            if (::statfs(base.c_str(), &fs) != 0 || (long(fs.f_type) != TmpfsMagic && long(fs.f_type) != RamfsMagic) ||
                ::access(base.c_str(), W_OK | X_OK) != 0)
                continue;
            resultset_detail::removeOrphanStages(base);
            // Made under another name and locked before it is named a
            // stage, so that no other process takes it for an orphan.
            std::string made = base + "/" + std::string(NewStagePrefix) + std::to_string(::getpid()) + "-XXXXXX";
            if (!::mkdtemp(made.data())) continue;
            const std::string path = base + "/" + std::string(StagePrefix) +
                                     made.substr(made.size() - 6 - 1 - std::to_string(::getpid()).size());
            const int fd = ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
                ::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
                if (fd >= 0) ::close(fd);
                ::rmdir(made.c_str());
                continue;
            }
            root.path = path + "/";
            root.fd = fd;
            root.owner = ::getpid();
            std::atexit(removeStageRoot);
            break;
        }
    });
    return root.fd >= 0 ? &root : nullptr;
}

void removeStageRoot()
{
    const StageRoot* root = stageRoot();
    // A forked child leaves its parent's stage alone.
    if (!root || root->owner != ::getpid()) return;
    std::string path = root->path;
    path.pop_back();
    const std::size_t slash = path.rfind('/');
    const int base = ::open(path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) return;
    removeTreeAt(base, path.substr(slash + 1));
    ::close(base);
}

// Writes a temporary of the folder whole (no flush: the commit flushes).
void writeTemporaryAt(int dirFd, const std::string& name, const std::string& bytes, const std::string& target)
{
    int fd;
    do {
        fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw FileError(FileErrorKind::Write, target, "cannot create the file (" + errnoText(errno) + ")");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            const int e = w < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlinkat(dirFd, name.c_str(), 0);
            throw FileError(FileErrorKind::Write, target, "cannot write the file (" + errnoText(e) + ")");
        }
        done += std::size_t(w);
    }
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlinkat(dirFd, name.c_str(), 0);
        throw FileError(FileErrorKind::Write, target, "cannot write the file (" + errnoText(e) + ")");
    }
}

}  // namespace

namespace resultset_detail {
void removeOrphanStages(const std::string& base)
{
    const int bfd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (bfd < 0) return;
    DIR* d = ::fdopendir(bfd);
    if (!d) {
        ::close(bfd);
        return;
    }
    std::vector<std::string> stages;
    while (const dirent* e = ::readdir(d))
        if (std::string_view(e->d_name).substr(0, StagePrefix.size()) == StagePrefix ||
            std::string_view(e->d_name).substr(0, NewStagePrefix.size()) == NewStagePrefix)
            stages.push_back(e->d_name);
    for (const std::string& n : stages) {
        const int sfd = ::openat(::dirfd(d), n.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (sfd < 0) continue;
        // Its owner holds the lock while it lives.
        if (::flock(sfd, LOCK_EX | LOCK_NB) == 0) removeTreeAt(::dirfd(d), n);
        ::close(sfd);
    }
    ::closedir(d);
}

std::string stageFolder()
{
    const StageRoot* root = stageRoot();
    return root ? root->path : std::string();
}

void setMemoryStage(bool on) { stageWanted = on ? 1 : 0; }
bool memoryStage() { return stageWanted.load() != 0 && stageRoot() != nullptr; }
}  // namespace resultset_detail

// ---------------------------------------------------------------------------
// Writing a set

namespace {

int openLock(const std::string& sampleFile)
{
    int fd;
    do {
        fd = ::open(sampleFile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    // A sample known only to the caller (not on disk) is not evaluated by
    // any other process: there is nothing to lock.
    if (fd < 0 && errno == ENOENT) return -1;
    if (fd < 0) throwErrno(FileErrorKind::Open, sampleFile, "cannot open the sample", errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw FileError(FileErrorKind::Open, sampleFile, "is not a regular file");
    }
    return fd;
}

bool tryFlock(int fd)
{
    if (fd < 0) return true;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return false;
        return true;  // a file system without locks: there is nothing to wait for
    }
}

// The locks this process holds, one descriptor per sample file.  Writers of
// the same sample in one process share it (a window may hold an evaluation
// not yet saved while the next one runs); tryLock reports the sample busy
// then, so that a batch never interleaves two sets of one sample itself.
struct LockRegistry {
    std::mutex m;
    std::map<std::pair<dev_t, ino_t>, std::pair<int, int>> locks;  // -> (fd, users)
    std::set<std::string> live;                                    // temporary stems being written
};
LockRegistry& registry()
{
    static LockRegistry r;
    return r;
}

// Locks the sample: the key of the registry entry, or nothing when the sample
// is busy (waitSeconds < 0: do not wait, and do not share with this process).
std::optional<std::pair<dev_t, ino_t>> acquire(const std::string& sampleFile, double waitSeconds)
{
    const int fd = openLock(sampleFile);
    if (fd < 0) return std::pair<dev_t, ino_t>{0, 0};
    struct stat st {};
    ::fstat(fd, &st);
    const std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
    {
        std::lock_guard<std::mutex> lock(registry().m);
        auto it = registry().locks.find(key);
        if (it != registry().locks.end()) {
            ::close(fd);
            if (waitSeconds < 0) return std::nullopt;
            ++it->second.second;
            return key;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(0.0, waitSeconds));
    while (!tryFlock(fd)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            if (waitSeconds < 0) return std::nullopt;
            throw FileError(FileErrorKind::Open, sampleFile, "is being evaluated by another process");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> lock(registry().m);
    auto [it, inserted] = registry().locks.emplace(key, std::make_pair(fd, 1));
    if (!inserted) {  // another thread of this process locked it meanwhile
        ::close(fd);
        ++it->second.second;
    }
    return key;
}

void releaseLock(std::pair<dev_t, ino_t> key)
{
    if (key == std::pair<dev_t, ino_t>{0, 0}) return;
    std::unique_lock<std::mutex> lock(registry().m);
    auto it = registry().locks.find(key);
    if (it == registry().locks.end()) return;
    if (--it->second.second == 0) {
        // Closed outside the registry's lock (closing drops the flock).
        const int fd = it->second.first;
        registry().locks.erase(it);
        lock.unlock();
        ::close(fd);
    }
}

std::shared_ptr<FolderIndex> indexFor(const std::string& sampleFile, std::shared_ptr<FolderIndex> index)
{
    if (index) return index;
    return std::make_shared<FolderIndex>(splitPath(sampleFile).directory);
}

}  // namespace

ResultSetWriter::ResultSetWriter(std::string sampleFile, std::shared_ptr<FolderIndex> index,
                                 std::pair<dev_t, ino_t> lockKey)
    : sample_(std::move(sampleFile)), index_(std::move(index)), lockKey_(lockKey)
{
    name_ = splitPath(sample_).name;
    stem_ = "." + tempNamePart(name_) + std::string(TempMark) + newGeneration();
    if (resultset_detail::memoryStage()) {
        const StageRoot* root = stageRoot();
        const std::string dir = stem_.substr(stem_.size() - GenerationDigits);
        // Named relative to the stage's descriptor: a writer holds none of
        // its own (a batch holds hundreds of writers).  A stage short of
        // room is not used (a full memory file system would fail the
        // evaluation where the sample's folder has room).
        struct statvfs room {};
        constexpr std::uint64_t MinStageRoom = 16u << 20;
        if (::fstatvfs(root->fd, &room) == 0 && std::uint64_t(room.f_bavail) * room.f_frsize >= MinStageRoom &&
            ::mkdirat(root->fd, dir.c_str(), 0700) == 0) {
            staging_ = true;
            stageDir_ = root->path + dir + "/";
        }
    }
    {
        std::lock_guard<std::mutex> lock(registry().m);
        registry().live.insert(liveKey(stem_));
    }
    try {
        recover();
    } catch (...) {
        unlock();
        throw;
    }
}

ResultSetWriter::ResultSetWriter(const std::string& sampleFile, std::shared_ptr<FolderIndex> index, double waitSeconds)
    : ResultSetWriter(sampleFile, indexFor(sampleFile, index), *acquire(sampleFile, std::max(0.0, waitSeconds)))
{
}

std::unique_ptr<ResultSetWriter> ResultSetWriter::tryLock(const std::string& sampleFile,
                                                          std::shared_ptr<FolderIndex> index)
{
    const auto key = acquire(sampleFile, -1);
    if (!key) return nullptr;
    try {
        return std::unique_ptr<ResultSetWriter>(new ResultSetWriter(sampleFile, indexFor(sampleFile, index), *key));
    } catch (...) {
        releaseLock(*key);
        throw;
    }
}

std::string ResultSetWriter::liveKey(const std::string& stem) const
{
    // The sample as the lock knows it (one file under several spellings of
    // its path is one sample), else its folder as given.
    if (lockKey_ != std::pair<dev_t, ino_t>{0, 0})
        return std::to_string(lockKey_.first) + ":" + std::to_string(lockKey_.second) + "/" + stem;
    return index_->directory() + stem;
}

void ResultSetWriter::unlock()
{
    if (!locked_) return;
    locked_ = false;
    {
        std::lock_guard<std::mutex> lock(registry().m);
        registry().live.erase(liveKey(stem_));
    }
    releaseLock(lockKey_);
}

ResultSetWriter::~ResultSetWriter()
{
    auto isMember = [&](const std::string& t) {
        for (const Set& s : sets_) {
            if (t == tempName(manifestExtension(s.kind))) return true;
            for (std::string_view e : resultSetMembers(s.kind))
                if (t == tempName(e)) return true;
        }
        return false;
    };
    for (const std::string& t : written_)
        if (!(keepMembers_ && isMember(t)) && ::unlinkat(index_->fd(), t.c_str(), 0) == 0) index_->removed(t);
    clearStage();
    unlock();
}

namespace {

// Removes a writer's stage folder: the names it gave out, then the folder
// (anything else a library wrote there is found by reading it).
void removeStage(int rootFd, const std::string& dir, const std::vector<std::string>& names)
{
    for (const std::string& n : names) ::unlinkat(rootFd, (dir + "/" + n).c_str(), 0);
    if (::unlinkat(rootFd, dir.c_str(), AT_REMOVEDIR) != 0) removeTreeAt(rootFd, dir);
}

// Removes the stage folders of finished writers on a thread of its own:
// freeing the files of a memory file system costs about as much as writing
// them, and the next sample need not wait for it.  A process forked from
// the one that made it removes its folders itself (the thread is not
// there).  Never destroyed: its thread may outlive the static destructors.
class StageReaper {
public:
    static StageReaper& instance()
    {
        static StageReaper* r = new StageReaper;
        return *r;
    }
    bool ours() const { return owner_ == ::getpid(); }
    void add(std::string dir, std::vector<std::string> names)
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            queue_.emplace_back(std::move(dir), std::move(names));
        }
        work_.notify_one();
    }
    // Waits until every folder handed over is removed, removing queued ones
    // itself meanwhile (at the end of a batch the queue can hold the folders
    // of many threads' last samples).
    void settle()
    {
        const int rootFd = stageRoot()->fd;
        std::unique_lock<std::mutex> lock(m_);
        while (!queue_.empty()) removeFirst(lock, rootFd);
        idle_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
    }

private:
    StageReaper() : owner_(::getpid())
    {
        std::thread([this] { run(); }).detach();
    }
    void run()
    {
        const int rootFd = stageRoot()->fd;
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            work_.wait(lock, [&] { return !queue_.empty(); });
            removeFirst(lock, rootFd);
        }
    }
    // Removes the first folder of the queue, with m_ released meanwhile
    // (lock holds it on entry and on return), and wakes those who settle
    // once nothing is left.
    void removeFirst(std::unique_lock<std::mutex>& lock, int rootFd)
    {
        auto [dir, names] = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
        lock.unlock();
        removeStage(rootFd, dir, names);
        lock.lock();
        --busy_;
        if (queue_.empty() && busy_ == 0) idle_.notify_all();
    }
    const pid_t owner_;
    std::mutex m_;
    std::condition_variable work_, idle_;
    std::deque<std::pair<std::string, std::vector<std::string>>> queue_;
    int busy_ = 0;  // removals under way (the thread's and settle's)
};

}  // namespace

namespace resultset_detail {
void settleStage()
{
    if (stageRoot() && StageReaper::instance().ours()) StageReaper::instance().settle();
}
}  // namespace resultset_detail

void ResultSetWriter::clearStage()
{
    if (!staging_) return;
    staging_ = false;
    const StageRoot* root = stageRoot();
    std::string dir = stem_.substr(stem_.size() - GenerationDigits);
    StageReaper& reaper = StageReaper::instance();
    if (reaper.ours())
        reaper.add(std::move(dir), std::move(staged_));
    else
        removeStage(root->fd, dir, staged_);
    staged_.clear();
}

int ResultSetWriter::workFd() const { return staging_ ? stageRoot()->fd : index_->fd(); }

std::string ResultSetWriter::workName(const std::string& name) const
{
    return staging_ ? stem_.substr(stem_.size() - GenerationDigits) + "/" + name : name;
}

std::string ResultSetWriter::tempName(std::string_view extension) const { return stem_ + std::string(extension); }

std::string ResultSetWriter::temporary(std::string_view extension)
{
    const std::string n = tempName(extension);
    if (staging_) {
        if (std::find(staged_.begin(), staged_.end(), n) == staged_.end()) staged_.push_back(n);
        return stageDir_ + n;
    }
    if (std::find(written_.begin(), written_.end(), n) == written_.end()) written_.push_back(n);
    const std::string plain = index_->directory() + n;
    if (plain.size() < PATH_MAX - 1) return plain;
    return "/proc/self/fd/" + std::to_string(index_->fd()) + "/" + n;
}

std::string ResultSetWriter::member(std::string_view extension) const
{
    return index_->directory() + index_->memberName(name_, extension);
}

std::string ResultSetWriter::temporarySample() const
{
    if (staging_) return stageDir_ + stem_ + std::string(ext::RawData);
    const std::string plain = index_->directory() + stem_ + std::string(ext::RawData);
    if (plain.size() < PATH_MAX - 1) return plain;
    return "/proc/self/fd/" + std::to_string(index_->fd()) + "/" + stem_ + std::string(ext::RawData);
}

void ResultSetWriter::showInput(std::string_view extension)
{
    const std::string n = tempName(extension);
    const std::string target = index_->memberName(name_, extension);
    if (staging_) {
        // The stage shows the member through the folder's descriptor (a
        // path of this process, however long the folder's own).
        if (std::find(staged_.begin(), staged_.end(), n) != staged_.end()) return;
        staged_.push_back(n);
        static const bool procFd = ::access("/proc/self/fd", X_OK) == 0;
        const std::string through = "/proc/self/fd/" + std::to_string(index_->fd()) + "/" + target;
        if (procFd && ::symlinkat(through.c_str(), workFd(), workName(n).c_str()) == 0) return;
    } else {
        if (std::find(written_.begin(), written_.end(), n) != written_.end()) return;
        written_.push_back(n);
        if (::symlinkat(target.c_str(), index_->fd(), n.c_str()) == 0) return;
    }
    // A file system without symbolic links: a copy.
    bool ok = false;
    const std::string content = readSmallFileAt(index_->fd(), target, ok);
    if (!ok) throw FileError(FileErrorKind::Open, index_->directory() + target, "cannot read the file");
    writeFileAtomically(temporary(extension), content);
}

void ResultSetWriter::addSet(ResultSetKind kind, std::vector<std::string_view> inputs)
{
    sets_.push_back(Set{kind, std::move(inputs)});
    for (std::string_view e : resultSetMembers(kind)) (void)temporary(e);
    (void)temporary(manifestExtension(kind));
}

bool ResultSetWriter::writes(std::string_view extension) const
{
    for (const Set& s : sets_)
        for (std::string_view m : resultSetMembers(s.kind))
            if (m == extension) return true;
    return false;
}

void ResultSetWriter::compare()
{
    if (compared_) return;
    const int dfd = index_->fd();
    std::string together = "sets";
    for (const Set& s : sets_) together += " " + std::string(manifestExtension(s.kind));
    // Every member as this writer leaves it, and whether the sample's member
    // holds the same bytes already (then it is neither flushed nor renamed).
    std::map<std::string, Content, std::less<>> content;
    std::map<std::string, std::string, std::less<>>& staged = changedBytes_;
    staged.clear();
    std::string bytes, existing;
    unchanged_.clear();
    auto memberContent = [&](std::string_view e) -> const Content& {
        auto it = content.find(e);
        if (it != content.end()) return it->second;
        Content c;
        if (readMemberAt(workFd(), workName(tempName(e)), bytes)) {
            c.exists = true;
            c.size = bytes.size();
            c.hash = fnv1a64(bytes.data(), bytes.size());
            if (readMemberAt(dfd, index_->memberName(name_, e), existing) && existing == bytes)
                unchanged_.insert(std::string(e));
            else if (staging_)
                staged.emplace(std::string(e), std::move(bytes));
        }
        return content.emplace(std::string(e), c).first->second;
    };
    std::vector<std::string>& texts = manifests_;
    texts.clear();
    bool same = true;  // every set as the sample holds it already
    for (const Set& s : sets_) {
        std::string entries;
        for (std::string_view e : resultSetMembers(s.kind)) {
            const Content& c = memberContent(e);
            if (!c.exists)
                throw FileError(FileErrorKind::Write, index_->directory() + index_->memberName(name_, e),
                                "the result file was not written");
            entries += "member " + std::string(e) + " " + std::to_string(c.size) + " " + hex(c.hash) + "\n";
            same = same && unchanged_.count(std::string(e));
        }
        for (std::string_view e : s.inputs) {
            // The input as this writer leaves it: its own temporary when it
            // writes that member too, else the sample's member.
            const Content c = writes(e) ? memberContent(e) : contentAt(dfd, index_->memberName(name_, e));
            if (!c.exists) continue;
            entries += "input " + std::string(e) + " " + std::to_string(c.size) + " " + hex(c.hash) + "\n";
        }
        // The manifest in place records the same members, inputs and sets
        // (only its generation differs).
        if (same) {
            bool ok = false;
            const std::string old = readSmallFileAt(dfd, index_->memberName(name_, manifestExtension(s.kind)), ok);
            Manifest m;
            const std::size_t body = old.find('\n', old.find('\n') + 1);
            same = ok && parseManifest(old, m) && body != std::string::npos &&
                   old.compare(body + 1, std::string::npos, together + "\n" + entries) == 0;
        }
        texts.push_back(std::string(ManifestHead) + "\ngeneration " + stem_.substr(stem_.size() - GenerationDigits) +
                        "\n" + together + "\n" + entries);
    }
    // A re-evaluation that gives the same bytes leaves the sample's sets as
    // they are: nothing is written, flushed or renamed.
    unchangedSets_ = same && !sets_.empty();
    compared_ = true;
}

void ResultSetWriter::stamp()
{
    if (stamped_) return;
    compare();
    const int dfd = index_->fd();
    const std::vector<std::string>& texts = manifests_;
    if (!unchangedSets_) {
        // From the stage, the members that change go to their temporaries
        // beside their targets, then the manifests.
        auto toFolder = [&](std::string_view e, const std::string& text) {
            const std::string n = tempName(e);
            if (std::find(written_.begin(), written_.end(), n) == written_.end()) written_.push_back(n);
            writeTemporaryAt(dfd, n, text, index_->directory() + index_->memberName(name_, e));
            index_->added(n);
        };
        if (staging_)
            for (const auto& [e, text] : changedBytes_) toFolder(e, text);
        for (std::size_t i = 0; i < sets_.size(); ++i) {
            if (staging_)
                toFolder(manifestExtension(sets_[i].kind), texts[i]);
            else
                writeFileAtomically(temporary(manifestExtension(sets_[i].kind)), texts[i]);
        }
    }
    changedBytes_.clear();
    manifests_.clear();
    stamped_ = true;
}

bool ResultSetWriter::changes() const { return !compared_ || !unchangedSets_; }

void ResultSetWriter::flush()
{
    if (!changes()) return;
    for (const Set& s : sets_) {
        std::vector<std::string_view> names = resultSetMembers(s.kind);
        names.push_back(manifestExtension(s.kind));
        for (std::string_view e : names) {
            if (unchanged_.count(std::string(e))) continue;
            const std::string n = tempName(e);
            const int fd = ::openat(index_->fd(), n.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) throwErrno(FileErrorKind::Write, index_->directory() + n, "cannot flush the file", errno);
            const int r = ::fsync(fd);
            const int e2 = errno;
            ::close(fd);
            if (r != 0 && e2 != EINVAL && e2 != EROFS)
                throwErrno(FileErrorKind::Write, index_->directory() + n, "cannot flush the file", e2);
        }
    }
}

void ResultSetWriter::rename(bool syncFolder, std::vector<int>* replaced)
{
    if (committed_) throw FileError(FileErrorKind::Write, sample_, "the result files have been written already");
    const int dfd = index_->fd();
    auto move = [&](const std::string& from, const std::string& to) {
        const int old = replaced ? ::openat(dfd, to.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
        if (old >= 0) replaced->push_back(old);
        if (::renameat(dfd, from.c_str(), dfd, to.c_str()) != 0) {
            // The manifest may be in place already: the members not yet
            // renamed stay for the next run on the sample, which completes
            // the set once the cause is gone.
            const int e = errno;
            keepMembers_ = true;
            unlock();
            throwErrno(FileErrorKind::Write, index_->directory() + to, "cannot replace the file", e);
        }
        index_->removed(from);
        index_->added(to);
        written_.erase(std::remove(written_.begin(), written_.end(), from), written_.end());
    };
    // The manifest goes first: from then on a reader compares the members
    // with the new generation, so a set left half renamed (a failed rename,
    // a killed run) is seen as not whole, and the next run completes it.
    // Members that hold the same bytes as the sample's stay (their
    // temporaries go below): the manifest records them as they are.
    const bool changed = changes();
    if (changed) {
        for (const Set& s : sets_)
            move(tempName(manifestExtension(s.kind)), index_->memberName(name_, manifestExtension(s.kind)));
        for (const Set& s : sets_)
            for (std::string_view e : resultSetMembers(s.kind))
                if (!unchanged_.count(std::string(e))) move(tempName(e), index_->memberName(name_, e));
    }
    if (changed && syncFolder && ::fsync(dfd) != 0 && errno != EINVAL && errno != EROFS)
        throwErrno(FileErrorKind::Write, index_->directory().empty() ? "." : index_->directory(),
                   "cannot sync the folder", errno);
    // The inputs shown to the library go now; the lock with them.
    for (const std::string& t : written_)
        if (::unlinkat(dfd, t.c_str(), 0) == 0) index_->removed(t);
    written_.clear();
    clearStage();
    committed_ = true;
    unlock();
}

void ResultSetWriter::commit()
{
    try {
        stamp();
        flush();
        rename(true);
    } catch (...) {
        // A failed set holds nothing up: its temporaries go with the writer
        // (or stay for the next run when renaming had begun).
        unlock();
        throw;
    }
}

void ResultSetWriter::recover()
{
    const std::vector<std::string> temps = index_->temporariesOf(name_);
    if (temps.empty()) return;
    const int dfd = index_->fd();
    const std::string prefix = "." + tempNamePart(name_) + std::string(TempMark);
    std::set<std::string> generations;
    for (const std::string& t : temps) generations.insert(t.substr(prefix.size(), GenerationDigits));
    bool moved = false;
    std::set<std::string> live;
    {
        std::lock_guard<std::mutex> lock(registry().m);
        live = registry().live;
    }
    auto isLive = [&](const std::string& t) {
        return live.count(liveKey(t.substr(0, prefix.size() + GenerationDigits))) != 0;
    };
    for (const std::string& g : generations) {
        const std::string stem = prefix + g;
        if (live.count(liveKey(stem))) continue;
        auto exists = [&](const std::string& n) { return std::find(temps.begin(), temps.end(), n) != temps.end(); };
        // The complete manifests of the generation (pending, or renamed
        // already), each with all its members complete.
        struct Found {
            ResultSetKind kind;
            Manifest m;
            bool pending;
        };
        std::vector<Found> found;
        std::set<std::string> required;
        for (ResultSetKind kind :
             {ResultSetKind::Concentration, ResultSetKind::LightScattering, ResultSetKind::Extrapolation}) {
            const std::string manifestTemp = stem + std::string(manifestExtension(kind));
            Manifest m;
            bool ok = false;
            const bool pending = exists(manifestTemp);
            const std::string text =
                readSmallFileAt(dfd, pending ? manifestTemp : index_->memberName(name_, manifestExtension(kind)), ok);
            if (!ok || !parseManifest(text, m) || m.generation != g) continue;
            bool complete = true;
            for (const Manifest::Entry& e : m.members) {
                const std::string t = stem + e.extension;
                complete =
                    complete && matches(contentAt(dfd, exists(t) ? t : index_->memberName(name_, e.extension)), e);
            }
            if (!complete) continue;
            for (const std::string& x : m.sets) required.insert(x);
            if (m.sets.empty()) required.insert(std::string(manifestExtension(kind)));
            found.push_back(Found{kind, std::move(m), pending});
        }
        // The writer stamped all its sets before any rename: the sets of a
        // generation are completed together or not at all.
        bool all = !found.empty();
        for (const std::string& x : required)
            all = all && std::any_of(found.begin(), found.end(),
                                     [&](const Found& f) { return manifestExtension(f.kind) == x; });
        if (!all) continue;
        for (const Found& f : found) {
            // Roll forward, manifest first as in rename().
            const std::string manifestTemp = stem + std::string(manifestExtension(f.kind));
            const std::string manifestTarget = index_->memberName(name_, manifestExtension(f.kind));
            if (f.pending && ::renameat(dfd, manifestTemp.c_str(), dfd, manifestTarget.c_str()) == 0) {
                index_->removed(manifestTemp);
                index_->added(manifestTarget);
            }
        }
        for (const Found& f : found)
            for (const Manifest::Entry& e : f.m.members) {
                const std::string t = stem + e.extension;
                const std::string target = index_->memberName(name_, e.extension);
                if (exists(t) && ::renameat(dfd, t.c_str(), dfd, target.c_str()) == 0) {
                    index_->removed(t);
                    index_->added(target);
                }
            }
        moved = true;
    }
    // What is left of earlier runs goes.
    for (const std::string& t : index_->temporariesOf(name_))
        if (!isLive(t) && (::unlinkat(dfd, t.c_str(), 0) == 0 || errno == ENOENT)) index_->removed(t);
    if (moved) ::fsync(dfd);
}

// ---------------------------------------------------------------------------
// ResultSetBatch

namespace {

// Closes descriptors of replaced files on a few threads of its own: the
// last close of a file whose name is gone frees its blocks (on a file system
// mounted with discard a wait on the device, about 0.1 ms a file), outside
// every lock of the folder, while the renames go on.  The threads start
// with the first descriptor (a first evaluation replaces nothing).
class Releaser {
public:
    explicit Releaser(unsigned threads) : threads_(threads) {}
    ~Releaser()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        for (std::thread& t : pool_) t.join();
    }
    // Waits while many are queued: each is a descriptor of the process.
    void add(std::vector<int>& fds)
    {
        if (fds.empty()) return;
        {
            std::unique_lock<std::mutex> lock(m_);
            if (pool_.empty())
                for (unsigned t = 0; t < threads_; ++t) pool_.emplace_back([this] { run(); });
            space_.wait(lock, [&] { return queue_.size() < MaxQueued; });
            queue_.insert(queue_.end(), fds.begin(), fds.end());
        }
        fds.clear();
        cv_.notify_all();
    }

private:
    void run()
    {
        for (;;) {
            int fd;
            {
                std::unique_lock<std::mutex> lock(m_);
                cv_.wait(lock, [&] { return done_ || !queue_.empty(); });
                if (queue_.empty()) return;
                fd = queue_.back();
                queue_.pop_back();
            }
            space_.notify_one();
            ::close(fd);
        }
    }
    std::mutex m_;
    static constexpr std::size_t MaxQueued = 256;
    std::condition_variable cv_, space_;
    std::vector<int> queue_;
    bool done_ = false;
    unsigned threads_;
    std::vector<std::thread> pool_;
};
constexpr unsigned ReleaseThreads = 4;

// Threads that run the steps of one commit, f(i) for i < n each: made once
// for all steps (a commit of a few samples would otherwise spend more time
// starting threads than in its file operations).  The calling thread works
// too.
class StepPool {
public:
    explicit StepPool(unsigned threads)
    {
        for (unsigned t = 1; t < threads; ++t) pool_.emplace_back([this] { serve(); });
    }
    ~StepPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        start_.notify_all();
        for (std::thread& t : pool_) t.join();
    }
    template <class F>
    void run(std::size_t n, F f)
    {
        std::function<void(std::size_t)> job = f;
        {
            std::lock_guard<std::mutex> lock(m_);
            job_ = &job;
            n_ = n;
            next_ = 0;
            busy_ = pool_.size();
            ++round_;
        }
        start_.notify_all();
        work(job, n);
        std::unique_lock<std::mutex> lock(m_);
        finished_.wait(lock, [&] { return busy_ == 0; });
        job_ = nullptr;
    }

private:
    void work(const std::function<void(std::size_t)>& job, std::size_t n)
    {
        for (std::size_t i = next_++; i < n; i = next_++) job(i);
    }
    void serve()
    {
        std::uint64_t seen = 0;
        for (;;) {
            const std::function<void(std::size_t)>* job;
            std::size_t n;
            {
                std::unique_lock<std::mutex> lock(m_);
                start_.wait(lock, [&] { return done_ || round_ != seen; });
                if (done_) return;
                seen = round_;
                job = job_;
                n = n_;
            }
            work(*job, n);
            {
                std::lock_guard<std::mutex> lock(m_);
                --busy_;
            }
            finished_.notify_one();
        }
    }
    std::mutex m_;
    std::condition_variable start_, finished_;
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::size_t n_ = 0;
    std::atomic<std::size_t> next_{0};
    std::size_t busy_ = 0;
    std::uint64_t round_ = 0;
    bool done_ = false;
    std::vector<std::thread> pool_;
};

}  // namespace

std::vector<std::pair<std::string, std::string>> ResultSetBatch::commit(unsigned threads)
{
    threads = std::max(1u, threads);
    std::vector<std::pair<std::string, std::string>> failures;
    std::mutex failuresMutex;
    auto failed = [&](std::shared_ptr<ResultSetWriter>& w, const std::exception& e) {
        std::lock_guard<std::mutex> lock(failuresMutex);
        failures.emplace_back(w->sampleFile(), e.what());
        w->unlock();
        w.reset();
    };
    StepPool pool(std::min<std::size_t>(threads, std::max<std::size_t>(1, writers_.size())));
    auto each = [&](auto step) {
        pool.run(writers_.size(), [&](std::size_t i) {
            if (!writers_[i]) return;
            try {
                step(*writers_[i]);
            } catch (const std::exception& e) {
                failed(writers_[i], e);
            }
        });
    };
    each([](ResultSetWriter& w) { w.stamp(); });
    // One flush of every file system the batch wrote to; where syncfs is not
    // available each temporary is flushed.
    // A folder where no set changes is neither flushed nor synced.
    std::vector<int> folders;
    for (const auto& w : writers_)
        if (w && w->changes() && std::find(folders.begin(), folders.end(), w->index().fd()) == folders.end())
            folders.push_back(w->index().fd());
    bool synced = true;
    for (int fd : folders) synced = synced && ::syncfs(fd) == 0;
    if (!synced) each([](ResultSetWriter& w) { w.flush(); });
    // The renames, and the old files freed beside them.
    if (!folders.empty()) {
        Releaser releaser(ReleaseThreads);
        each([&](ResultSetWriter& w) {
            std::vector<int> replaced;
            try {
                w.rename(false, &replaced);
            } catch (...) {
                releaser.add(replaced);
                throw;
            }
            releaser.add(replaced);
        });
    } else {
        each([](ResultSetWriter& w) { w.rename(false); });
    }
    for (int fd : folders)
        if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
            for (auto& w : writers_)
                if (w && w->index().fd() == fd) failures.emplace_back(w->sampleFile(), "cannot sync the folder");
    writers_.clear();
    return failures;
}

}  // namespace elvano::files
