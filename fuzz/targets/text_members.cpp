// The text members read as numbers: the peak line (.pka), scientific columns
// (.ev, .pkm, ASCII exports) and the zoom window's "~tmp.tmp".
#include "chart/core/curveedit.h"
#include "extrapolation/core/modulidata.h"
#include "files/core/peakfile.h"
#include "files/core/scicolumns.h"
#include "fuzz/fuzzcommon.h"

using namespace elvano::files;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::string path = elvano::fuzz::scratchPath("~tmp.tmp");
    elvano::fuzz::writeBytes(path, data + 1, size - 1);
    // One byte serves twice: its low two bits pick the reader, the upper six supply the reader's
    // argument.
    const unsigned pick = data[0];
    try {
        switch (pick % 4) {
        // The argument stays within 1 to 8: pick = 36 gives 36 / 4 = 9, 9 % 8 = 1 and so 2.
        case 0: readPeakLine(path, 1 + (pick / 4) % 8); break;
        case 1: {
            // For pick = 13 this is 1 + 3 % 4 = 4 columns.
            const std::size_t columns = 1 + (pick / 4) % 4;
            const auto read = readSciColumns(path, columns);
            // columns is at least 1, so once this check has passed read[0] exists.
            if (read.size() != columns) elvano::fuzz::finding("scientific columns: not the columns asked for");
            for (const auto& c : read)
                if (c.size() != read[0].size()) elvano::fuzz::finding("scientific columns of different lengths");
            break;
        }
        case 2: elvano::chart::readEditedData(path); break;
        case 3: elvano::extrapolation::readEditedData(path); break;
        }
    } catch (const FileError&) {
    }
    return 0;
}
