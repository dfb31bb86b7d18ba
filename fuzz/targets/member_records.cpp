// The binary members: raw data (.qzc), limits (.qze/.qzl), histograms
// (.qza...), elution-volume pairs (.qzx) and distributions (.qzm).  The first
// byte chooses the member; the rest is the file.
#include "files/core/evfile.h"
#include "files/core/histogramfile.h"
#include "files/core/limitsfile.h"
#include "files/core/mmdfile.h"
#include "files/core/rawdatafile.h"
#include "fuzz/fuzzcommon.h"

using namespace elvano::files;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::string path = elvano::fuzz::scratchPath("member");
    elvano::fuzz::writeBytes(path, data + 1, size - 1);
    try {
        switch (data[0] % 5) {
        case 0: {
            const auto r = readRawData(path);
            if (r.size() * 18 != size - 1) elvano::fuzz::finding("raw data read a partial record");
            break;
        }
        case 1: readLimits(path); break;
        case 2: readHistogram(path); break;
        case 3: readEvFile(path); break;
        case 4: readMmdFile(path); break;
        }
    } catch (const FileError&) {
    }
    return 0;
}
