/*
 * Splits paths into directory, name and extension and builds from them the paths of files that
 * share a name but differ in extension.
 */
#include "files/core/family.h"

#include "files/core/fileio.h"

namespace elvano::files {

std::string lowerAscii(std::string_view s)
{
    // Only A to Z change, so the bytes of UTF-8 umlauts stay intact.
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

PathParts splitPath(std::string_view path)
{
    PathParts parts;
    const auto slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    parts.directory = std::string(path.substr(0, nameStart));
    const std::string_view last = path.substr(nameStart);
    // The last dot counts: "a/run.1.qzx" gives "a/", "run.1" and ".qzx". Dots in directories are
    // ignored.
    const auto dot = last.rfind('.');
    if (dot == std::string_view::npos) {
        parts.name = std::string(last);
    } else {
        parts.name = std::string(last.substr(0, dot));
        parts.extension = std::string(last.substr(dot));
    }
    return parts;
}

std::string companionPath(std::string_view path, std::string_view extension)
{
    const PathParts p = splitPath(path);
    // Only the extension is lowered; directory and name keep their case.
    return p.directory + p.name + lowerAscii(extension);
}

std::string existingCompanion(std::string_view path, std::string_view extension)
{
    return resolveExisting(companionPath(path, extension));
}

bool hasExtension(std::string_view path, std::string_view extension)
{
    return lowerAscii(splitPath(path).extension) == lowerAscii(extension);
}

}  // namespace elvano::files
