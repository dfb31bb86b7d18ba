// The calibration file: whatever is read back from a file written by the
// program must be what was written, so read - write - read gives the same
// points bit for bit, and writing those again gives the same bytes.
#include "files/core/calibrationfile.h"
#include "fuzz/fuzzcommon.h"

using namespace elvano::files;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string in = elvano::fuzz::scratchPath("in.kal");
    const std::string out = elvano::fuzz::scratchPath("out.kal");
    elvano::fuzz::writeBytes(in, data, size);
    std::vector<CalibrationPoint> first;
    try {
        first = readCalibrationFile(in);
    } catch (const FileError&) {
        return 0;
    }
    for (CalibrationLayout layout : {CalibrationLayout::Dialog, CalibrationLayout::Window}) {
        try {
            writeCalibrationFile(out, first, layout);
        } catch (const FileError& e) {
            elvano::fuzz::finding(std::string("points read from a file cannot be written: ") + e.what());
        }
        const auto written = elvano::fuzz::readBytes(out);
        std::vector<CalibrationPoint> second;
        try {
            second = readCalibrationFile(out);
        } catch (const FileError& e) {
            elvano::fuzz::finding(std::string("a written calibration cannot be read: ") + e.what());
        }
        if (second.size() != first.size()) elvano::fuzz::finding("the round trip changed the number of points");
        writeCalibrationFile(out, second, layout);
        if (elvano::fuzz::readBytes(out) != written)
            elvano::fuzz::finding("writing the points read back changed the file");
        std::vector<CalibrationPoint> third = readCalibrationFile(out);
        for (std::size_t i = 0; i < second.size(); ++i)
            if (!elvano::fuzz::sameBits(second[i].volume, third[i].volume) ||
                !elvano::fuzz::sameBits(second[i].lgMp, third[i].lgMp))
                elvano::fuzz::finding("read - write - read changed point " + std::to_string(i + 1));
    }
    return 0;
}
