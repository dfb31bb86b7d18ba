// The dBase engine reading a hostile table: open, every record, every field.
#include "database/core/dbftable.h"
#include "fuzz/fuzzcommon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = elvano::fuzz::scratchPath("table.qzd");
    elvano::fuzz::writeBytes(path, data, size);
    elvano::database::DbfTable t;
    if (!t.Open(path)) return 0;
    // Records and fields count from 1. The cap of 2000 records bounds the time one input can take.
    for (std::uint32_t r = 1; r <= t.RecordCount() && r <= 2000; ++r) {
        t.GoTo(r);
        for (int f = 1; f <= t.FieldCount(); ++f) {
            t.GetField(f);
            t.FieldName(f);
        }
    }
    // Closed before the comparison, so that anything closing the table might write is compared as
    // well.
    t.Close();
    if (elvano::fuzz::readBytes(path) != std::vector<std::uint8_t>(data, data + size))
        elvano::fuzz::finding("reading a table changed its file");
    return 0;
}
