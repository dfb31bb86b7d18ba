/*
 * Holds one snapshot of the user's CUPS destinations, fetched by the constructor and freed by the
 * destructor. The lookups return pointers into that snapshot, which must not be used after the
 * object is gone. Option and default changes stay in it until store() writes the whole list.
 */
#include "libs/prnsetup/cupsprinters.h"

namespace prnsetup {

Destinations::Destinations()
{
    count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_);
    // names() casts the count to size_t, where a negative value would become huge.
    if (count_ < 0) count_ = 0;
}

Destinations::~Destinations() { cupsFreeDests(count_, dests_); }

std::string Destinations::fullName(const cups_dest_t* dest)
{
    std::string name = dest->name ? dest->name : "";
    // A destination "laser" with instance "draft" becomes "laser/draft"; an empty instance adds
    // nothing.
    if (dest->instance && *dest->instance) name += std::string("/") + dest->instance;
    return name;
}

std::vector<std::string> Destinations::names() const
{
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(count_));
    for (int i = 0; i < count_; ++i) out.push_back(fullName(&dests_[i]));
    return out;
}

cups_dest_t* Destinations::defaultDest() const
{
    // The destination lp and every other client print to when given none
    // (the user's choice, else the scheduler's default).  The list's own
    // mark is not enough: libcups leaves it unset when the user's lpoptions
    // names no default of its own.
    cups_dest_t* found = nullptr;
    // libcups returns a separate copy here. Its name is taken before the copy is freed and then
    // looked up in the list, so the caller gets a pointer this object owns.
    if (cups_dest_t* named = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr)) {
        const std::string name = fullName(named);
        cupsFreeDests(1, named);
        found = findExact(name);
    }
    for (int i = 0; !found && i < count_; ++i)
        if (dests_[i].is_default) found = &dests_[i];
    return found;
}

cups_dest_t* Destinations::findExact(const std::string& name) const
{
    for (int i = 0; i < count_; ++i)
        if (fullName(&dests_[i]) == name) return &dests_[i];
    return nullptr;
}

PrinterItems Destinations::items(const cups_dest_t* dest)
{
    PrinterItems it;
    it.device = fullName(dest);
    // A missing option leaves its item empty, and complete() is then false.
    if (const char* v = cupsGetOption("printer-make-and-model", dest->num_options, dest->options)) it.driver = v;
    if (const char* v = cupsGetOption("device-uri", dest->num_options, dest->options)) it.port = v;
    return it;
}

bool Destinations::reach(const cups_dest_t* dest, std::string& why)
{
    std::string uri;
    if (const char* v = cupsGetOption("printer-uri-supported", dest->num_options, dest->options)) {
        uri = v;
    } else {
        char buf[HTTP_MAX_URI];
        // The coding flag escapes the name, so "a b" ends in /printers/a%20b. The instance is left
        // out, since it exists only in the user's options and not at the scheduler.
        if (httpAssembleURIf(HTTP_URI_CODING_ALL, buf, sizeof buf, "ipp", nullptr, "localhost", 0, "/printers/%s",
                             dest->name) != HTTP_URI_STATUS_OK) {
            why = "the destination name cannot form a printer address";
            return false;
        }
        uri = buf;
    }
    static const char* const wanted[] = {"printer-name", "printer-state"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");  // frees request
    // The IPP codes up to this one mean success, including ignored or conflicting attributes.
    const bool ok = response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING;
    if (!ok) {
        const char* text = cupsLastErrorString();
        why = text && *text ? text : "no answer";
    }
    ippDelete(response);
    return ok;
}

void Destinations::setOption(cups_dest_t* dest, const char* name, const std::string& value)
{
    // cupsAddOption may move the option array, so both the count and the pointer must be updated.
    dest->num_options = cupsAddOption(name, value.c_str(), dest->num_options, &dest->options);
}

void Destinations::makeDefault(const cups_dest_t* dest)
{
    // Compares addresses, so dest must come from this object's list; otherwise no entry stays
    // marked.
    for (int i = 0; i < count_; ++i) dests_[i].is_default = (&dests_[i] == dest) ? 1 : 0;
}

bool Destinations::store(std::string& why)
{
    if (cupsSetDests2(CUPS_HTTP_DEFAULT, count_, dests_) == 0) return true;
    const char* text = cupsLastErrorString();
    why = text && *text ? text : "the user's printer options could not be written";
    return false;
}

}  // namespace prnsetup
