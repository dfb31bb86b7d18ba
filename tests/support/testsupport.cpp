#include "testsupport.h"

#include <stdexcept>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include <QSettings>
#include <QStringList>
#include <sstream>

namespace svxtest {

::testing::AssertionResult near_rel(long double a, long double b, long double rel, long double abs)
{
    const long double d = std::fabs(a - b);
    const long double scale = std::max(std::fabs(a), std::fabs(b));
    if (d <= rel * scale || d <= abs) return ::testing::AssertionSuccess();
    std::ostringstream s;
    s.precision(18);
    s << a << " and " << b << " differ by " << d << " (relative " << (scale > 0 ? d / scale : d)
      << ", allowed " << rel << ")";
    return ::testing::AssertionFailure() << s.str();
}

TempDir::TempDir()
{
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto p = base / ("elvano-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(p)) {
            path_ = p;
            break;
        }
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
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

std::filesystem::path dataFile(const std::string& relative)
{
    const std::filesystem::path p = std::filesystem::path(ELVANO_TEST_DATA) / relative;
    if (!std::filesystem::is_regular_file(p))
        throw std::runtime_error("test data file missing: " + p.string());
    return p;
}

EditorSetting::EditorSetting()
{
    QSettings().setValue(QStringLiteral("textEditor"), QStringList{QStringLiteral("/bin/true")});
}

EditorSetting::~EditorSetting() { QSettings().remove(QStringLiteral("textEditor")); }

void fill(Mess& m, const std::vector<long double>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i) m[long(i) + 1] = Real(values[i]);
}

}  // namespace svxtest
