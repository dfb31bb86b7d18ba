// PRNSETUP: orientation, choice and copies of the user's default printer.
//
// Each operation reads the destinations afresh, checks that the print system
// and the destination answer, changes the destination's saved options and
// stores them as the user's defaults.  Every failure is shown in one message
// and changes nothing.

#include "libs/prnsetup/prnsetup.h"

#include <functional>
#include <string>

#include "libs/prnsetup/cupsprinters.h"
#include "libs/prnsetup/notice.h"
#include "types/svxstatus.h"

SVX_DEFINE_LIBRARY_STATUS(PRNSETUP)

namespace {

using prnsetup::Destinations;
using prnsetup::Icon;
using prnsetup::showMessage;

// IPP orientation-requested values.
constexpr const char* kPortrait = "3";
constexpr const char* kLandscape = "4";

constexpr int kMinCopies = 1;
constexpr int kMaxCopies = 999;

// Shows the message of a failure, then leaves the call with it.
[[noreturn]] void fail(void* owner, const std::string& text, const std::string& caption, Icon icon, int code,
                       const std::string& detail)
{
    showMessage(owner, text, caption, icon);
    throw svx::LibError(code, detail);
}

// The default destination with all three of its items, or the message.
cups_dest_t* defaultPrinter(void* owner, const Destinations& dests)
{
    cups_dest_t* dest = dests.defaultDest();
    if (!dest || !Destinations::items(dest).complete())
        fail(owner, "No Printer Installed", "Error", Icon::Exclamation, SVX_ERR_ARGUMENT,
             dests.empty() ? "the print system lists no printer" : "there is no default printer");
    return dest;
}

// Opens the destination, lets change alter its saved options and stores them
// as the user's defaults.
void changeDeviceMode(void* owner, Destinations& dests, cups_dest_t* dest,
                      const std::function<void(cups_dest_t*)>& change)
{
    std::string why;
    if (!Destinations::reach(dest, why))
        fail(owner, "Failed to load driver", "Error", Icon::Exclamation, SVX_ERR_FILE_OPEN,
             "printer " + Destinations::fullName(dest) + " does not answer: " + why);
    change(dest);
    if (!dests.store(why))
        fail(owner, "Failed to save printer settings", "Error", Icon::Exclamation, SVX_ERR_FILE_WRITE,
             "the settings of printer " + Destinations::fullName(dest) + " were not saved: " + why);
}

void setOrientation(void* owner, const char* value)
{
    Destinations dests;
    cups_dest_t* dest = defaultPrinter(owner, dests);
    changeDeviceMode(owner, dests, dest,
                     [value](cups_dest_t* d) { Destinations::setOption(d, "orientation-requested", value); });
}

std::string pascalString(const uint8_t* p)
{
    if (!p) return {};
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

}  // namespace

SVX_API void PORTRAIT(void* hWindow)
{
    svx::guarded(PRNSETUP_status(), "PORTRAIT", [&] { setOrientation(hWindow, kPortrait); });
}

SVX_API void LANDSCAPE(void* hWindow)
{
    svx::guarded(PRNSETUP_status(), "LANDSCAPE", [&] { setOrientation(hWindow, kLandscape); });
}

SVX_API void SETPRINTERAS(void* hWindow, int16_t Notify, const uint8_t* PrinterName)
{
    svx::guarded(PRNSETUP_status(), "SETPRINTERAS", [&] {
        Destinations dests;
        if (dests.empty())
            fail(hWindow, "No Printer Installed", "Error", Icon::Exclamation, SVX_ERR_ARGUMENT,
                 "the print system lists no printer");
        const std::string name = pascalString(PrinterName);
        if (name.empty())
            fail(hWindow, "Printer name not provided", "Error", Icon::Exclamation, SVX_ERR_ARGUMENT,
                 "no printer name given");
        cups_dest_t* dest = dests.findExact(name);
        if (!dest)
            fail(hWindow, name, "Printer Driver not found", Icon::Stop, SVX_ERR_ARGUMENT,
                 "no installed printer is named " + name);
        changeDeviceMode(hWindow, dests, dest, [&dests](cups_dest_t* d) { dests.makeDefault(d); });
        if (Notify == 1) showMessage(hWindow, Destinations::fullName(dest), "Printer is now", Icon::Exclamation);
    });
}

SVX_API void SETPRINTERCOPIES(void* hWindow, int16_t Copies, int16_t Notify)
{
    svx::guarded(PRNSETUP_status(), "SETPRINTERCOPIES", [&] {
        if (Copies < kMinCopies || Copies > kMaxCopies)
            fail(hWindow, "Number of copies must be between 1 and 999", "Error", Icon::Exclamation, SVX_ERR_ARGUMENT,
                 "copies " + std::to_string(Copies) + " outside 1..999");
        Destinations dests;
        cups_dest_t* dest = defaultPrinter(hWindow, dests);
        const std::string copies = std::to_string(Copies);
        changeDeviceMode(hWindow, dests, dest,
                         [&copies](cups_dest_t* d) { Destinations::setOption(d, "copies", copies); });
        if (Notify > 0) showMessage(hWindow, copies, "Printer: Copies set to", Icon::Information);
    });
}
