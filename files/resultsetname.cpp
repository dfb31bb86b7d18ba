// The names of result-set temporaries, apart from the rest of the result
// sets: every writer of the family asks for them, the shared libraries too.
#include "resultset.h"

#include <algorithm>

namespace svx::files {

namespace resultset_detail {
bool isHex(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}
}  // namespace resultset_detail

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

}  // namespace svx::files
