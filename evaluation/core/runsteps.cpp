/*
 * Small stateless steps around a run: finding a failed library call, a missing companion or a
 * mixed result set, then opening the set and recording its inputs. The finders return an empty
 * optional when nothing is wrong, and otherwise only the first problem in the order the caller
 * listed.
 */
#include "evaluation/core/runsteps.h"

#include <algorithm>
#include <filesystem>

#include "files/core/family.h"
#include "libs/svxsigna/svxsigna.h"

namespace elvano::evaluation {

std::optional<std::string> signaFailure()
{
    if (SVXSIGNA_LASTERROR() == 0) return std::nullopt;
    return std::string(SVXSIGNA_LASTERRORTEXT());
}

std::optional<std::string> firstMissingCompanion(const std::string& sampleFile,
                                                 std::initializer_list<std::string_view> extensions)
{
    for (std::string_view e : extensions) {
        const std::string path = files::existingCompanion(sampleFile, e);
        if (!std::filesystem::exists(path)) return path;
    }
    return std::nullopt;
}

std::optional<files::ResultSetState> firstMixedResultSet(const std::string& sampleFile,
                                                         std::initializer_list<files::ResultSetKind> kinds,
                                                         std::initializer_list<std::string_view> mayLack)
{
    for (files::ResultSetKind kind : kinds) {
        files::ResultSetState state = files::checkResultSet(sampleFile, kind);
        if (state.whole()) continue;
        // The test for a non-empty missing list matters because all_of is true for an empty range;
        // without it, a set that is not whole but lists nothing missing would pass. One member
        // outside mayLack is enough to report the set.
        const bool onlyAllowedMissing =
            state.differing.empty() && !state.missing.empty() &&
            std::all_of(state.missing.begin(), state.missing.end(), [&](const std::string& m) {
                return std::find(mayLack.begin(), mayLack.end(), std::string_view(m)) != mayLack.end();
            });
        if (!onlyAllowedMissing) return state;
    }
    return std::nullopt;
}

std::shared_ptr<files::ResultSetWriter> openResultSet(const std::string& sampleFile,
                                                      std::shared_ptr<files::ResultSetWriter> given)
{
    // A set handed in is shared as it is, so the sample is not locked a second time.
    if (given) return given;
    return std::make_shared<files::ResultSetWriter>(sampleFile, nullptr);
}

void showInputs(files::ResultSetWriter& set, std::initializer_list<std::string_view> extensions)
{
    for (std::string_view e : extensions) set.showInput(e);
}

}  // namespace elvano::evaluation
