/*
 * Turns the bytes of a file into lines and back, and reads numbers from within a line.
 * readTextLines loads under the size limit and leaves the cutting to splitTextLines;
 * writeTextLines joins all lines before one atomic write. The number readers share numberAt, whose
 * position moves on so that each number is sought where the last one ended.
 */
#include "files/core/textfile.h"

#include "types/scitext.h"

namespace elvano::files {

std::vector<std::string> splitTextLines(std::string_view text)
{
    // Cut before splitting, so line ends behind the mark create no lines.
    if (const auto eof = text.find('\x1a'); eof != std::string_view::npos) text = text.substr(0, eof);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // CR LF counts as one end; stepping by 1 there would add an empty line after each line.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

std::vector<std::string> readTextLines(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = readWholeFile(path, MaxTextBytes);
    // The view points into bytes, which lives until the lines are copied out.
    return splitTextLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void writeTextLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    std::size_t size = 0;
    for (const auto& l : lines) size += l.size() + 2;
    text.reserve(size);
    for (const auto& l : lines) {
        text += l;
        text += "\r\n";
    }
    writeFileAtomically(path, text);
}

bool isBlankLine(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

namespace {
// A number inside one line: readNumber would also skip line ends, which a
// single line does not hold.
bool numberAt(std::string_view line, std::size_t& pos, long double& out) { return svx::readNumber(line, pos, out); }
}  // namespace

// For "1.5,2" the position stops at the comma, steps over it and reads 2. On false, earlier
// entries of out may already be overwritten.
bool readNumbersOneCharApart(std::string_view line, std::size_t count, long double* out)
{
    std::size_t pos = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0) {
            if (pos >= line.size()) return false;
            ++pos;  // the one separator character, whatever it is
        }
        if (!numberAt(line, pos, out[k])) return false;
    }
    return true;
}

bool readNumberCharNumber(std::string_view line, long double& first, long double& second)
{
    // Parsed into a local array, so first and second stay unchanged on failure.
    long double v[2];
    if (!readNumbersOneCharApart(line, 2, v)) return false;
    first = v[0];
    second = v[1];
    return true;
}

bool readLeadingNumber(std::string_view line, long double& value)
{
    std::size_t pos = 0;
    return numberAt(line, pos, value);
}

}  // namespace elvano::files
