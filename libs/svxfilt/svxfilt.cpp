#include "libs/svxfilt/svxfilt.h"

#include <string>

#include "files/core/family.h"
#include "files/core/recordfile.h"
#include "files/core/textfile.h"
#include "types/svxstatus.h"

SVX_DEFINE_LIBRARY_STATUS(SVXFILT)

namespace {

constexpr std::size_t RecordsRead = 20;
constexpr std::size_t CalibrationLinesRead = 4;

struct KindInfo {
    const char* extension;
    std::size_t recordSize;  // 0 for the text kind
};

const KindInfo* kindInfo(int16_t kind)
{
    static const KindInfo kinds[] = {
        {".qzm", sizeof(MMD)}, {".qzx", sizeof(EV)}, {".qzy", sizeof(Lalls)}, {".kal", 0}, {".qzc", sizeof(SignalData)},
    };
    if (kind < MMDFile || kind > RawDataFile) return nullptr;
    return &kinds[kind - 1];
}

// True when the first records (or lines) of the file can be read as the kind.
bool readable(const std::string& path, const KindInfo& k)
{
    try {
        if (k.recordSize != 0) {
            elvano::files::readLeadingRecordBytes(path, k.recordSize, RecordsRead);
            return true;
        }
        // A calibration file is text: the first lines are enough, so only
        // the start of the file is read (at most 4 lines of 48 characters
        // plus their line ends are expected; a longer start still holds them).
        const std::vector<std::uint8_t> start = elvano::files::readFileStart(path, 64 * 1024);
        std::vector<std::string> lines =
            elvano::files::splitTextLines(std::string_view(reinterpret_cast<const char*>(start.data()), start.size()));
        std::size_t checked = 0;
        for (const std::string& line : lines) {
            if (checked == CalibrationLinesRead) break;
            if (elvano::files::isBlankLine(line)) continue;
            long double a = 0, b = 0;
            if (!elvano::files::readNumberCharNumber(line, a, b)) return false;
            Real ra, rb;
            if (!Real::tryFrom(a, &ra) || !Real::tryFrom(b, &rb)) return false;
            ++checked;
        }
        return true;
    } catch (const elvano::files::FileError&) {
        return false;
    }
}

}  // namespace

SVX_API void CHECKFILEFORMAT(const char* FileName, int16_t Kind, uint8_t* Bad)
{
    svx::guarded(SVXFILT_status(), "CHECKFILEFORMAT", [&] {
        if (!FileName || !Bad) throw svx::LibError(SVX_ERR_ARGUMENT, "null file name or result pointer");
        const KindInfo* k = kindInfo(Kind);
        if (!k) return;
        const std::string path(FileName);
        // Bad until the check has run to its end, so that no failure of the
        // check itself can pass a file.
        *Bad = 1;
        if (readable(path, *k)) *Bad = elvano::files::hasExtension(path, k->extension) ? 0 : 1;
    });
}
