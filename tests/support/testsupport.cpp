/*
 * Gives tests tolerant number comparison, whole-file reading and writing, and file systems that
 * can be filled or made read-only. ScratchMount mounts a tmpfs over a directory owned by its
 * TempDir member, so the constructor needs that directory first and the destructor must unmount
 * before the member deletes it.
 */
#include "tests/support/testsupport.h"

#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/mount.h>
#include <unistd.h>

namespace svxtest {

::testing::AssertionResult near_rel(long double a, long double b, long double rel, long double abs)
{
    const long double d = std::fabs(a - b);
    const long double scale = std::max(std::fabs(a), std::fabs(b));
    // Either bound is enough: 1000 and 1001 with rel 0.001 pass, as 1 <= 1.001. A NaN makes both
    // comparisons false and so fails.
    if (d <= rel * scale || d <= abs) return ::testing::AssertionSuccess();
    std::ostringstream s;
    s.precision(18);
    s << a << " and " << b << " differ by " << d << " (relative " << (scale > 0 ? d / scale : d) << ", allowed " << rel
      << ")";
    return ::testing::AssertionFailure() << s.str();
}

TempDir::TempDir()
{
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto p = base / ("elvano-test-" + std::to_string(rd()));
        // create_directory returns false when the name already exists, so the loop draws another
        // number; other errors throw.
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            break;
        }
    }
}

TempDir::~TempDir()
{
    // With an error code, remove_all reports failures without throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened yields an empty result, just like an empty file.
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string readText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

ScratchMount::ScratchMount(std::size_t bytes)
{
    // Without root rights mounted_ stays false, and path() is then a plain temporary directory.
    if (::geteuid() != 0) return;
    const std::string opts = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, opts.c_str()) == 0;
}

ScratchMount::~ScratchMount()
{
    // MNT_DETACH takes the mount out of the tree even while a file on it is still open.
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
}

void ScratchMount::fill()
{
    std::ofstream f(dir_.path() / ".filler", std::ios::binary | std::ios::app);
    const std::string block(4096, 'x');
    // Flushing after each block brings a full disk to light at once instead of leaving the data in
    // the stream's buffer.
    while (f.write(block.data(), std::streamsize(block.size())) && f.flush()) {
    }
    // The last partial block: single bytes until nothing more fits.
    f.clear();
    while (f.put('x') && f.flush()) {
    }
}

void ScratchMount::free()
{
    std::error_code ec;
    std::filesystem::remove(dir_.path() / ".filler", ec);
}

bool ScratchMount::remountReadOnly()
{
    return mounted_ && ::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

std::vector<std::string> listDirectory(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order.
    std::sort(names.begin(), names.end());
    return names;
}

std::filesystem::path dataFile(const std::string& relative)
{
    const std::filesystem::path p = std::filesystem::path(ELVANO_TEST_DATA) / relative;
    if (!std::filesystem::is_regular_file(p)) throw std::runtime_error("test data file missing: " + p.string());
    return p;
}

EditorSetting::EditorSetting()
{
    QSettings().setValue(QStringLiteral("textEditor"), QStringList{QStringLiteral("/bin/true")});
}

EditorSetting::~EditorSetting() { QSettings().remove(QStringLiteral("textEditor")); }

void fill(Mess& m, const std::vector<long double>& values)
{
    // The index shifts by one: values[0] goes to m[1].
    for (std::size_t i = 0; i < values.size(); ++i) m[long(i) + 1] = Real(values[i]);
}

}  // namespace svxtest
