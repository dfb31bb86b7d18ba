// The run settings (.set) as the three dialogs read them.
#include "files/core/settingsfile.h"
#include "fuzz/fuzzcommon.h"

using namespace elvano::files;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = elvano::fuzz::scratchPath("run.set");
    elvano::fuzz::writeBytes(path, data, size);
    // Each reader has its own try block, so a FileError from one does not keep the others from the
    // same file. Any other exception ends the run.
    try {
        readConcentrationSettings(path);
    } catch (const FileError&) {
    }
    try {
        readDetectorSettings(path);
    } catch (const FileError&) {
    }
    try {
        readRunSettings(path);
    } catch (const FileError&) {
    }
    return 0;
}
