// The search of the file finder and the lines of its result list, without
// any GUI: the dialog (finderdialog.h) only shows what these functions find.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace elvano::finder {

// The attributes the list shows.  This file system knows no system, volume
// label or archive bits: hidden means a name that starts with a dot, and
// every listed file counts as archived (changed since it was last backed up,
// as far as anything here can tell).
struct FileAttributes {
    bool hidden = false;
    bool system = false;
    bool volumeLabel = false;
    bool directory = false;
    bool archive = false;
};

struct FoundFile {
    std::filesystem::path path;
    std::uintmax_t size = 0;
    // Local date of the last modification.
    int year = 1980, month = 1, day = 1;
    FileAttributes attributes;
};

// Six characters, each "X" unless its attribute is set: "H" hidden, "S"
// system, "V" volume label, "D" directory, "A" archive, and a last "X".
std::string attributeText(const FileAttributes& a);

// MM/DD/YY with leading zeros.
std::string dateText(int year, int month, int day);

// The size right-aligned in 7 characters, padded on the left with "-"
// (larger sizes take the room they need).
std::string sizeText(std::uintmax_t size);

// A line of the result list: the full path, or with file infos the size,
// the date, the attribute text and the path, separated by one blank.  The
// path keeps its letter case (on this file system a lower-case spelling
// names another file).
std::string listLine(const FoundFile& f, bool withInfos);

// Whether a file name matches a mask of "*" and "?" wildcards, ignoring the
// letter case of ASCII letters.  A name without a dot matches as if it ended
// in one, so "*.*" takes every file and "*." the files without extension.
bool maskMatches(std::string_view mask, std::string_view name);

// Whether the directory lies on a file system of the kernel's own (process,
// device and system information) rather than one holding files.
bool isVirtualFileSystem(const std::filesystem::path& directory);

struct SearchHooks {
    // Called before each directory entry is looked at; returning false stops
    // the search.  May be empty.
    std::function<bool()> keepGoing;
    // Called for each readable file that matches, in the order found.
    std::function<void(const FoundFile&)> found;
    // Called as the search enters each directory (for a progress line).
    // May be empty.
    std::function<void(const std::filesystem::path&)> directory;
};

enum class SearchEnd { Completed, Stopped };

// Searches start and all its subdirectories, depth first: the files of a
// directory that match the mask and can be opened for reading, in the order
// the file system returns them, then each subdirectory in turn.  Symbolic
// links are listed when they lead to a readable file but never followed
// into directories; a directory reached twice (bind mounts) is searched
// once; the kernel's virtual file systems (/proc, /sys, /dev and any other
// mount of that kind) are not entered.  Directories that cannot be read are
// passed over.
SearchEnd searchFiles(const std::filesystem::path& start, std::string_view mask, const SearchHooks& hooks);

// What a found file is started with.
enum class StartKind {
    Program,      // an executable file: started directly
    Association,  // any other file: the desktop's program for its type
};
StartKind startKindOf(const std::filesystem::path& file);

}  // namespace elvano::finder
