// The import of measurements in both layouts, up to the records it converts.
#include "files/core/import.h"

#include "files/core/fileerror.h"
#include "fuzz/fuzzcommon.h"

using namespace elvano::files;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::string path = elvano::fuzz::scratchPath("source.txt");
    elvano::fuzz::writeBytes(path, data + 1, size - 1);
    // The first byte is not part of the file: 0x31 is odd and gives OldSvx, 0x30 gives Ascii.
    const ImportLayout layout = data[0] % 2 ? ImportLayout::OldSvx : ImportLayout::Ascii;
    try {
        const ImportSource source = readImportSource(path, layout);
        const auto records = convertImport(source);
        // finding() aborts instead of throwing, so the handlers below cannot swallow it.
        if (records.size() > ImportCapacity) elvano::fuzz::finding("the import converted more than its capacity");
    } catch (const ImportError&) {
    } catch (const FileError&) {
    }
    return 0;
}
