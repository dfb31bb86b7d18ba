// Steps the evaluation run (evaluation.h) and the extrapolation run
// (extrapolation/core/hmmextrapolation.h) both take: the inputs they read
// beside the sample, the result sets those inputs must come from whole, the
// result set they stage their own files in, and the failure of an SVXSIGNA
// call.  Each run tells the user about a failure in its own words; these
// steps only find it.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/core/resultset.h"

namespace elvano::evaluation {

// The text of the last SVXSIGNA failure, or none when the last call
// succeeded.
std::optional<std::string> signaFailure();

// The path of the first companion of the sample (by extension) that does
// not exist, or none when all do.
std::optional<std::string> firstMissingCompanion(const std::string& sampleFile,
                                                 std::initializer_list<std::string_view> extensions);

// The state of the first result set of the sample among kinds that is not
// whole, or none.  A set that only lacks members listed in mayLack (and has
// none from another run) counts as whole.
std::optional<files::ResultSetState> firstMixedResultSet(const std::string& sampleFile,
                                                         std::initializer_list<files::ResultSetKind> kinds,
                                                         std::initializer_list<std::string_view> mayLack = {});

// The result set a run writes its files into: `given` when there is one,
// else a new one that locks the sample.  Throws files::FileError.
std::shared_ptr<files::ResultSetWriter> openResultSet(const std::string& sampleFile,
                                                      std::shared_ptr<files::ResultSetWriter> given = {});

// Records the members the run reads as inputs of the set.  Throws
// files::FileError when one cannot be read.
void showInputs(files::ResultSetWriter& set, std::initializer_list<std::string_view> extensions);

}  // namespace elvano::evaluation
