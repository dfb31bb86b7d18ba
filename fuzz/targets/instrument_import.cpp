// The readers of instrument text exports (.arw and delimited text in any
// dialect) up to the raw-data records they map, and the key = value
// companions (.setx, .kalx) with an update that must keep every other key.
#include "files/core/fileerror.h"
#include "files/core/instrumentimport.h"
#include "files/core/keyvalue.h"
#include "fuzz/fuzzcommon.h"

using namespace elvano::files;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        try {
            const InstrumentTable t = parseInstrumentTable(text, "export.arw");
            for (const auto& c : t.columns)
                if (c.size() != t.rows()) elvano::fuzz::finding("a column with another number of rows than the table");
            headerParameters(t);
            const auto records = rawRecords(t, suggestedMapping(t));
            if (records.size() > std::size_t(MessCapacity)) elvano::fuzz::finding("more records than a run holds");
        } catch (const InstrumentImportError&) {
        }
        return 0;
    }
    const std::string path = elvano::fuzz::scratchPath("sample.setx");
    elvano::fuzz::writeBytes(path, text.data(), text.size());
    KeyValues before;
    try {
        before = readKeyValues(path);
    } catch (const FileError&) {
        return 0;
    }
    try {
        updateKeyValues(path, {{"calibration.model", std::string("poly3")}});
    } catch (const FileError& e) {
        elvano::fuzz::finding(std::string("a readable companion cannot be updated: ") + e.what());
    }
    KeyValues after = readKeyValues(path);
    before["calibration.model"] = "poly3";
    if (after != before) elvano::fuzz::finding("updating one key changed another");
    return 0;
}
