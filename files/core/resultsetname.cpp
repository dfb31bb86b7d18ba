// The names of result-set temporaries, apart from the rest of the result
// sets: every writer of the family asks for them, the shared libraries too.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "files/core/resultset.h"

namespace elvano::files {

namespace resultset_detail {
bool isHex(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

namespace {
struct Registered {
    std::string directory;
    const void* index;
    FolderLookup lookup;
};
std::shared_mutex& registryMutex()
{
    static std::shared_mutex m;
    return m;
}
std::vector<Registered>& registered()
{
    static std::vector<Registered> r;
    return r;
}
}  // namespace

void registerFolder(const std::string& directory, const void* index, FolderLookup lookup)
{
    std::unique_lock<std::shared_mutex> lock(registryMutex());
    registered().push_back(Registered{directory, index, lookup});
}

void unregisterFolder(const void* index)
{
    std::unique_lock<std::shared_mutex> lock(registryMutex());
    auto& r = registered();
    r.erase(std::remove_if(r.begin(), r.end(), [&](const Registered& x) { return x.index == index; }), r.end());
}

std::optional<std::string> lookupFolder(const std::string& directory, const std::string& name,
                                        const std::string& extension)
{
    const void* index = nullptr;
    FolderLookup lookup = nullptr;
    {
        std::shared_lock<std::shared_mutex> lock(registryMutex());
        for (const Registered& x : registered())
            if (x.directory == directory) {
                index = x.index;
                lookup = x.lookup;
                break;
            }
    }
    if (!lookup) return std::nullopt;
    return lookup(index, name, extension);
}

}  // namespace resultset_detail

namespace {
std::uint64_t splitmix(std::uint64_t x)
{
    std::uint64_t z = x + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
}  // namespace

// A counter of the process, its id (a forked child continues the parent's
// counter) and the clock, mixed (SplitMix64): unique over processes and time
// without a random device per file.
std::uint64_t uniqueToken()
{
    static std::atomic<std::uint64_t> counter{0};
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    const std::uint64_t x = counter.fetch_add(1) ^ (std::uint64_t(::getpid()) << 40);
    return splitmix(splitmix(x) ^ (std::uint64_t(ts.tv_sec) * 1000000000ull + std::uint64_t(ts.tv_nsec)));
}

bool isResultSetTemporary(std::string_view path)
{
    using resultset_detail::GenerationDigits;
    using resultset_detail::isHex;
    using resultset_detail::TempMark;
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name[0] != '.') return false;
    const std::size_t mark = name.rfind(TempMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    const std::string_view rest = name.substr(mark + TempMark.size());
    return rest.size() > GenerationDigits && isHex(rest.substr(0, GenerationDigits)) && rest[GenerationDigits] == '.';
}

}  // namespace elvano::files
