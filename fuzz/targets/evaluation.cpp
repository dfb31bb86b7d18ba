// The whole evaluation of one sample from hostile files: raw data, run
// settings and calibration, on both paths.  evaluateSample promises never to
// throw; every failure is a message in its outcome.
#include <algorithm>

#include "evaluation/core/batch.h"
#include "fuzz/fuzzcommon.h"

namespace {

// The input is "u16 length, .set bytes, u16 length, .kal bytes, one byte of
// options, the .qzc bytes" (lengths little-endian, cut to what is there), so
// that seed files can be put together from real files by a script.
std::vector<std::uint8_t> take(const std::uint8_t*& p, const std::uint8_t* end)
{
    if (end - p < 2) {
        p = end;
        return {};
    }
    std::size_t n = std::size_t(p[0]) | (std::size_t(p[1]) << 8);
    p += 2;
    n = std::min<std::size_t>(n, std::size_t(end - p));
    std::vector<std::uint8_t> out(p, p + n);
    p += n;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t* p = data;
    const std::uint8_t* end = data + size;
    const std::string sample = elvano::fuzz::scratchPath("sample.qzc");
    const std::string set = elvano::fuzz::scratchPath("sample.set");
    const std::string kal = elvano::fuzz::scratchPath("sample.kal");
    elvano::fuzz::writeBytes(set, take(p, end));
    elvano::fuzz::writeBytes(kal, take(p, end));
    const unsigned options = p < end ? *p++ : 0;
    elvano::evaluation::BatchOptions o;
    o.calibrationFile = kal;
    o.lalls = options & 1;
    o.leftModel = 1 + int((options >> 1) % 5);
    o.rightModel = 1 + int((options >> 4) % 5);
    o.threads = 1;
    elvano::fuzz::writeBytes(sample, p, std::size_t(end - p));
    const elvano::evaluation::SampleOutcome out = elvano::evaluation::evaluateSample(sample, o);
    if (out.csvLines.empty() && out.errors.empty())
        elvano::fuzz::finding("an evaluation gave neither a result nor an error");
    return 0;
}
