// The user's CUPS destinations for the duration of one PRNSETUP call.
#pragma once

#include <cups/cups.h>
#include <string>
#include <vector>

namespace prnsetup {

// The three items that name a printer: the destination ("name" or
// "name/instance"), its driver (make and model) and its port (device URI).
struct PrinterItems {
    std::string device;
    std::string driver;
    std::string port;
    bool complete() const { return !device.empty() && !driver.empty() && !port.empty(); }
};

class Destinations {
public:
    // Asks the scheduler for the destinations, merged with the user's saved
    // options and default.  No scheduler means no destinations.
    Destinations();
    ~Destinations();
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;

    bool empty() const { return count_ == 0; }

    // Destination names in the scheduler's order.
    std::vector<std::string> names() const;

    // The user's default destination, or nullptr.
    cups_dest_t* defaultDest() const;

    // The destination whose full name equals name byte for byte, or nullptr.
    // (libcups itself compares names without regard to case.)
    cups_dest_t* findExact(const std::string& name) const;

    static std::string fullName(const cups_dest_t* dest);
    static PrinterItems items(const cups_dest_t* dest);

    // Asks the scheduler for the destination's attributes.  Returns false,
    // with the reason in why, when the print system or the destination does
    // not answer.
    static bool reach(const cups_dest_t* dest, std::string& why);

    // Changes one saved option of the destination (kept in memory until
    // store()).
    static void setOption(cups_dest_t* dest, const char* name, const std::string& value);

    // Marks dest as the user's default destination (kept until store()).
    void makeDefault(const cups_dest_t* dest);

    // Writes the saved options and the default to the user's lpoptions.
    bool store(std::string& why);

private:
    int count_ = 0;
    cups_dest_t* dests_ = nullptr;
};

}  // namespace prnsetup
