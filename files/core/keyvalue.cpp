/*
 * Reads and rewrites settings text line by line. Reading and updating share the same helpers to
 * fetch lines, recognise comments and split settings, so a line that one rejects the other rejects
 * too. An update builds the complete new list of lines in memory and touches the target only in
 * its last step, so a bad change or a malformed line leaves the target as it was.
 */
#include "files/core/keyvalue.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "files/core/textfile.h"

namespace elvano::files {

namespace {

std::string trim(std::string_view s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

bool isComment(std::string_view line)
{
    const std::string t = trim(line);
    return t.empty() || t[0] == '#';
}

// Splits a setting line; false when it is not "key = value" with a valid key.
bool splitSetting(std::string_view line, std::string& key, std::string& value)
{
    // The first '=' divides the line, so "a = b=c" gives key "a" and value "b=c". The value may be
    // empty, the key may not.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(line.substr(0, eq));
    value = trim(line.substr(eq + 1));
    return isValidKey(key);
}

std::vector<std::string> linesOf(const std::string& path)
{
    const std::string existing = resolveExisting(path);
    std::error_code ec;
    // A file that is not there counts as one without lines, which is how an update can start a new
    // one.
    if (!std::filesystem::exists(existing, ec)) return {};
    return readTextLines(existing);
}

}  // namespace

bool isValidKey(const std::string& key)
{
    if (key.empty()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        const bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // A joint needs a neighbour on both sides and may not follow another joint: "a.b-c"
        // passes, while ".a", "a-" and "a..b" fail.
        const bool joint =
            (c == '.' || c == '-') && i > 0 && i + 1 < key.size() && key[i - 1] != '.' && key[i - 1] != '-';
        if (!word && !joint) return false;
    }
    return true;
}

KeyValues readKeyValues(const std::string& path)
{
    KeyValues out;
    const std::vector<std::string> lines = linesOf(path);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isComment(lines[i])) continue;
        std::string key, value;
        if (!splitSetting(lines[i], key, value))
            throw FileError(FileErrorKind::Format, path, "line " + std::to_string(i + 1) + " is not \"key = value\"");
        // When a key stands on several lines, the last one wins.
        out[key] = value;
    }
    return out;
}

std::optional<std::string> readKeyValue(const std::string& path, const std::string& key)
{
    // The whole file is parsed, so a malformed line anywhere throws even when the wanted key is
    // fine.
    const KeyValues all = readKeyValues(path);
    const auto it = all.find(key);
    if (it == all.end()) return std::nullopt;
    return it->second;
}

void updateKeyValues(const std::string& path, const std::map<std::string, std::optional<std::string>>& changes)
{
    updateKeyValuesFrom(path, resolveExisting(path), changes);
}

void updateKeyValuesFrom(const std::string& from, const std::string& to,
                         const std::map<std::string, std::optional<std::string>>& changes)
{
    // Every change is checked before the file is read. A line end inside a value would make its
    // remainder a separate line at the next reading.
    for (const auto& [key, value] : changes) {
        if (!isValidKey(key)) throw FileError(FileErrorKind::Format, from, "invalid key \"" + key + "\"");
        if (value && value->find_first_of("\r\n") != std::string::npos)
            throw FileError(FileErrorKind::Format, from, "the value of " + key + " holds a line end");
    }
    const std::vector<std::string> old = linesOf(from);
    std::vector<std::string> lines;
    std::map<std::string, bool> done;
    for (std::size_t i = 0; i < old.size(); ++i) {
        std::string key, value;
        if (isComment(old[i])) {
            lines.push_back(old[i]);
            continue;
        }
        if (!splitSetting(old[i], key, value))
            throw FileError(FileErrorKind::Format, from, "line " + std::to_string(i + 1) + " is not \"key = value\"");
        const auto c = changes.find(key);
        if (c == changes.end()) {
            // For a changed key the first line takes the new value and later duplicates are
            // dropped; otherwise an old duplicate further down would win when read. A key to be
            // removed matches neither branch, so all its lines go.
            lines.push_back(old[i]);
        } else if (c->second && !done[key]) {
            lines.push_back(key + " = " + *c->second);
            done[key] = true;
        }
    }
    // Keys that had no line yet are appended in the map's sorted order; removing an absent key
    // does nothing.
    for (const auto& [key, value] : changes)
        if (value && !done[key]) lines.push_back(key + " = " + *value);

    // Blank lines alone count as empty, but a single '#' line keeps the file.
    bool empty = true;
    for (const std::string& l : lines) empty = empty && trim(l).empty();
    if (empty) {
        std::error_code ec;
        if (std::filesystem::exists(to, ec) && !std::filesystem::remove(to, ec))
            throw FileError(FileErrorKind::Write, to, ec.message());
        return;
    }
    writeTextLines(to, lines);
}

}  // namespace elvano::files
