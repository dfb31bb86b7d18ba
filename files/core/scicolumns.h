// Text files of columns of numbers in scientific real text: one line per
// point, the values of a line each 23 characters wide and separated by one
// blank.  The extrapolated distribution ".pkm", the eluogram export ".ev",
// the ASCII exports and the zoom window's temporary file "~tmp.tmp" have this
// layout.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "files/core/fileerror.h"
#include "types/svxtypes.h"

namespace elvano::files {

// Writes line i = the i-th value of every column, for i below the length of
// the shortest column.  Throws FileError (Write).
void writeSciColumns(const std::string& path, std::span<const std::span<const Real>> columns);
void writeSciColumns(const std::string& path, std::initializer_list<std::span<const Real>> columns);

// One line of such a file without its line end.
std::string sciLine(std::span<const Real> values);

// Reads `columns` numbers per line, each after the first preceded by exactly
// one character (the rule of the text readers, so adjacent fields read too);
// blank lines are passed over.  Returns the columns.  Throws FileError: Open;
// Format naming the first bad line; Capacity beyond maxLines lines.
std::vector<std::vector<Real>> readSciColumns(const std::string& path, std::size_t columns,
                                              std::size_t maxLines = MessCapacity);

}  // namespace elvano::files
