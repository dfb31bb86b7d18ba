// Result sets: groups of companion files of one sample that one evaluation
// writes together (the concentration results ".qzx", ".ev", ".qzm", ".qzw",
// ".qzwx";
// the light-scattering results ".qzy", ".qzz", ".pka", ".qzr"; the
// extrapolation ".pex", ".pkm" with the desmearing constants ".pka").
//
// Writing.  Every member is first written to a temporary file beside its
// target, named ".<sample>.~rs-<generation><extension>" (hidden, and
// recognisable by the next run on the sample).  Where the user has a memory
// file system, the evaluation writes its temporaries to a stage there (a
// folder per writer) and only the members whose bytes differ from the
// sample's are copied beside their targets when the set is stamped; a member
// with the same bytes stays the file it is, and a set that is the same in
// every member and in its manifest is not written at all.  When all members
// of the set are written, their data are flushed once (per sample, or once
// per batch: ResultSetBatch), each temporary is renamed over its target and
// the folder is synced.  A manifest, a new companion of the sample (".cset", ".lset",
// ".xset"), names the generation and the size and FNV-1a hash of each member;
// it is written last, so that a reader can tell a set whose members come from
// different runs.  The manifest of a set is itself flushed with the members
// before any rename, so a run killed between the renames is completed by the
// next run on the sample ("rolled forward"); temporaries of a run killed
// before its renames are removed.
//
// Locking.  A writer holds an advisory lock (flock) on the sample's raw-data
// file from before the evaluation reads its inputs until the renames are done,
// so two processes never interleave the members of one set.
//
// Long paths.  Every file operation on a member is relative to the folder's
// descriptor, so a temporary never lengthens the path; the paths handed to
// other code (the evaluation library) go through /proc/self/fd when the plain
// path would be too long.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

#include "files/core/fileerror.h"

namespace elvano::files {

enum class ResultSetKind { Concentration, LightScattering, Extrapolation };

namespace resultset_detail {
// A temporary is ".<name>" + TempMark + generation (GenerationDigits hex
// digits) + the member's extension.
inline constexpr std::string_view TempMark = ".~rs-";
inline constexpr std::size_t GenerationDigits = 16;
bool isHex(std::string_view s);
// Folders whose names a batch has read: resolveExisting asks them before it
// reads a folder itself.  lookup returns the existing spelling of the member
// (its name in the folder), an empty string when none exists, or nothing
// when no index of the folder is registered.
using FolderLookup = std::string (*)(const void* index, const std::string& name, const std::string& extension);
void registerFolder(const std::string& directory, const void* index, FolderLookup lookup);
void unregisterFolder(const void* index);
// Whether writers stage their temporaries in memory (on by default where the
// user has a memory file system); off, every temporary is written beside its
// target from the start.  For tests of both ways.
void setMemoryStage(bool on);
bool memoryStage();
// The stage folder of this process ("" when there is none), and the removal
// of the stages in `base` whose process is gone (their lock is free).
std::string stageFolder();
void removeOrphanStages(const std::string& base);
// Waits until the stage folders of finished writers are removed (a thread
// removes them while the next evaluations run).
void settleStage();
std::optional<std::string> lookupFolder(const std::string& directory, const std::string& name,
                                        const std::string& extension);
}  // namespace resultset_detail

// The manifest's extension and the members of each kind, in the order they
// are renamed.
std::string_view manifestExtension(ResultSetKind kind);
const std::vector<std::string_view>& resultSetMembers(ResultSetKind kind);

// Whether path's last element is a temporary of a result set (a file the
// writers of the family write in place, without a temporary of its own).
bool isResultSetTemporary(std::string_view path);

// The names in one folder, read once; the case-insensitive member lookup and
// the leftover temporaries of every sample come from it.
class FolderIndex {
public:
    // directory: "" for the working directory, otherwise ending in '/'.
    explicit FolderIndex(const std::string& directory);
    ~FolderIndex();
    FolderIndex(const FolderIndex&) = delete;
    FolderIndex& operator=(const FolderIndex&) = delete;

    const std::string& directory() const { return directory_; }
    int fd() const { return fd_; }
    // The name under which the member of sample `name` with this extension
    // exists (an exact lower-case match first, then the first spelling in
    // byte order), or name + extension when none exists.
    std::string memberName(const std::string& name, std::string_view extension) const;
    // While the returned object lives, resolveExisting (every reader of the
    // family in this program) finds the members of this folder from the
    // index instead of reading the folder again.
    struct Registration {
        const FolderIndex* index;
        ~Registration() { resultset_detail::unregisterFolder(index); }
    };
    [[nodiscard]] std::unique_ptr<Registration> registerForReaders() const;
    // Temporaries of result sets of the sample `name`, with their generation.
    std::vector<std::string> temporariesOf(const std::string& name) const;
    // Record that a name now exists / no longer exists.
    void added(const std::string& entry);
    void removed(const std::string& entry);

private:
    std::string directory_;
    int fd_ = -1;
    // lower-cased (name without the last extension) -> names
    std::unordered_multimap<std::string, std::string> byStem_;
    std::set<std::string> temporaries_;
};

// The verdict of a reader on a set.
struct ResultSetState {
    enum Status { Whole, NoManifest, NotWhole } status = NoManifest;
    std::string generation;
    // NotWhole: why, in English and German (names the member).
    std::string reason, reasonGerman;
    // NotWhole: the members (extensions) that are missing, and those that
    // come from another run (an input that changed counts here too).
    std::vector<std::string> missing, differing;
    bool whole() const { return status != NotWhole; }
};

// Checks the set of `kind` of the sample against its manifest.  A set without
// a manifest (written before manifests or by another program) is NoManifest.
// A light-scattering set whose concentration input is no longer the one it
// was computed from is NotWhole.  Never throws for a missing file.
ResultSetState checkResultSet(const std::string& sampleFile, ResultSetKind kind);

// The temporaries and the lock of the sets of one sample being written.
class ResultSetWriter {
public:
    // Locks the sample (waiting at most waitSeconds; 0: not at all; throws
    // FileError(Open) "is being evaluated by another process" when it stays
    // busy), then completes or removes the temporaries of earlier runs on
    // the sample.  index may be shared by the writers of a batch; when null
    // the writer reads the folder itself.
    ResultSetWriter(const std::string& sampleFile, std::shared_ptr<FolderIndex> index, double waitSeconds = 30);
    ~ResultSetWriter();  // removes temporaries not committed, unlocks
    ResultSetWriter(const ResultSetWriter&) = delete;
    ResultSetWriter& operator=(const ResultSetWriter&) = delete;

    // Tries the lock without waiting; null when another process or another
    // writer of this process holds it.
    static std::unique_ptr<ResultSetWriter> tryLock(const std::string& sampleFile, std::shared_ptr<FolderIndex> index);

    const std::string& sampleFile() const { return sample_; }
    // A path of the sample's temporary "twin": its companions are the
    // temporaries of this writer (for calls that name the files from a
    // sample path).
    std::string temporarySample() const;
    // The path of the sample's member with this extension as it exists
    // (whatever the letter case of its extension), from the folder's index.
    std::string member(std::string_view extension) const;
    // The path of the temporary of the member with this extension.
    std::string temporary(std::string_view extension);
    // Makes the temporary twin's member show the sample's member (for calls
    // that read it from the twin), unless a temporary of it is already being
    // written in this writer.
    void showInput(std::string_view extension);
    // A set to be committed: its members must have been written to
    // temporary(ext); `inputs` are members of other sets it was computed
    // from (recorded with their hash, so that a reader can tell when they
    // changed).
    void addSet(ResultSetKind kind, std::vector<std::string_view> inputs = {});
    // Compares the members with the sample's (reading only): after it,
    // changes() tells whether committing writes anything.
    void compare();
    // compare(), then writes the members that change (from the stage) and
    // the manifests of the added sets as temporaries beside their targets.
    void stamp();
    // Flushes every temporary of this writer (fsync each, once).
    void flush();
    // Renames every member, then the manifests, and syncs the folder unless
    // syncFolder is false (a batch syncs each folder once).  Throws
    // FileError(Write) naming the member that could not be renamed; the
    // manifest then stays the old one and readers see the set as not whole.
    // With `replaced`, the files replaced stay open there (O_PATH) for the
    // caller to close: the last close frees their blocks, which can wait on
    // the device, and the caller does it on other threads.
    void rename(bool syncFolder = true, std::vector<int>* replaced = nullptr);
    // stamp(), flush(), rename().
    void commit();
    // Whether committing changes any file of the sample: after compare(),
    // false when every set holds the bytes the sample's members and
    // manifests hold already.
    bool changes() const;
    // Releases the lock (after a failure; rename() releases it itself).
    void unlock();

    const FolderIndex& index() const { return *index_; }
    // Whether a set added to this writer has the member with this extension.
    bool writes(std::string_view extension) const;

private:
    struct Set {
        ResultSetKind kind;
        std::vector<std::string_view> inputs;
    };
    ResultSetWriter(std::string sampleFile, std::shared_ptr<FolderIndex> index, std::pair<dev_t, ino_t> lockKey);
    void recover();
    std::string liveKey(const std::string& stem) const;
    std::string tempName(std::string_view extension) const;
    // The folder where temporary() files are: the writer's stage, else the
    // sample's folder.
    int workFd() const;
    std::string workName(const std::string& name) const;
    void clearStage();

    std::string sample_;
    std::string name_;  // the sample's name (without directory and extension)
    std::shared_ptr<FolderIndex> index_;
    std::pair<dev_t, ino_t> lockKey_;
    bool locked_ = true;
    std::string stem_;  // temporary name without extension
    std::vector<Set> sets_;
    std::vector<std::string> written_;  // temporary names to remove when not renamed
    bool stamped_ = false;
    bool committed_ = false;
    bool keepMembers_ = false;
    // stamp(): the members (extensions) whose bytes the sample's members
    // hold already, and whether that holds for every set with its manifest.
    std::set<std::string, std::less<>> unchanged_;
    bool unchangedSets_ = false;
    bool compared_ = false;
    // compare(): the bytes of the staged members that change, and the text
    // of each set's manifest.
    std::map<std::string, std::string, std::less<>> changedBytes_;
    std::vector<std::string> manifests_;
    // The writer's folder in the memory stage (none: the temporaries are
    // written beside their targets from the start).
    bool staging_ = false;
    std::string stageDir_;             // ends in '/'
    std::vector<std::string> staged_;  // the names written or shown there
};

// The sets of many samples committed together: one flush of the file system
// for all temporaries, then the renames, then one sync of each folder.
class ResultSetBatch {
public:
    void add(std::shared_ptr<ResultSetWriter> writer) { writers_.push_back(std::move(writer)); }
    std::size_t size() const { return writers_.size(); }
    // Commits every writer on up to `threads` threads; the failures (sample,
    // message) are returned and the other samples are still committed.  The
    // writers are released.
    std::vector<std::pair<std::string, std::string>> commit(unsigned threads = 1);

private:
    std::vector<std::shared_ptr<ResultSetWriter>> writers_;
};

// A number unique over the processes and runs of this machine (the
// generation of a set, the names of temporary files).
std::uint64_t uniqueToken();

// The FNV-1a 64-bit hash (the manifest's check of a member).
std::uint64_t fnv1a64(const void* data, std::size_t size, std::uint64_t h = 14695981039346656037ull);

}  // namespace elvano::files
