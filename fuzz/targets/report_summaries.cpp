// The report's readers of the two result summaries (.qzw, .qzr).
#include "files/core/textfile.h"
#include "fuzz/fuzzcommon.h"
#include "shell/core/report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> lines =
        elvano::files::splitTextLines(std::string_view(reinterpret_cast<const char*>(data), size));
    // Both parsers get the same lines, whatever they hold. No try block surrounds these calls, so
    // an exception from a parser or a formatter ends the run as a crash.
    const auto c = elvano::shell::report::parseConcentrationSummary(lines);
    const auto l = elvano::shell::report::parseLallsSummary(lines);
    if (c) elvano::shell::report::concentrationPart(*c, "sample.qzc");
    if (l) elvano::shell::report::lallsPart(*l);
    return 0;
}
