// A CUPS scheduler of the test's own: configuration, spool, state and logs in
// a temporary directory, listening only on a unix socket there.  Clients of
// the test process reach it through CUPS_SERVER.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/testsupport.h"

namespace prnsetuptest {

class PrivateCups {
public:
    // Why no private scheduler can run on this machine, or "" when one can.
    static std::string unavailableReason();

    PrivateCups();
    ~PrivateCups();  // stops the scheduler
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Starts cupsd and waits until it accepts connections.  Returns "" or what
    // went wrong (with the end of the scheduler's error log).
    std::string start();
    // Sends SIGTERM to the scheduler's process and waits for it to end.
    void stop();
    bool running() const { return pid_ > 0; }

    std::string socketPath() const;

    // Runs lpadmin (or another CUPS tool) against this scheduler; returns the
    // exit status and puts the output into output.
    int run(const std::string& program, const std::vector<std::string>& args, std::string* output = nullptr);
    // A queue whose device is /dev/null with the generic PostScript driver.
    void addQueue(const std::string& name);
    void setServerDefault(const std::string& name);
    void removeAllQueues();

private:
    std::string errorLogTail() const;
    svxtest::TempDir dir_;
    int pid_ = -1;
};

// The process's HOME: a temporary directory set once, before libcups is first
// used (libcups reads HOME only once per thread).  Also clears LPDEST and
// PRINTER so that only the user's lpoptions and the scheduler choose the
// default destination.
const std::filesystem::path& userHome();
std::filesystem::path userOptionsFile();
// Removes the user's saved printer options.
void clearUserOptions();

// Points this process's CUPS clients (libcups, lpadmin) at server.
void useServer(const std::string& server);

// A length-prefixed string as PRNSETUP takes it.
std::vector<unsigned char> pascal(const std::string& s);

// The destinations as any CUPS client of the user sees them now.
struct SeenDest {
    std::string name;
    bool isDefault = false;
    std::string option(const std::string& key) const;
    std::vector<std::pair<std::string, std::string>> options;
};
std::vector<SeenDest> seenDestinations();
std::string seenDefault();  // the default destination, "" when there is none
std::string seenOption(const std::string& dest, const std::string& key);

}  // namespace prnsetuptest
