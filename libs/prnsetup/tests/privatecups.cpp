/*
 * Runs a CUPS scheduler in a temporary directory and reads back what the user's CUPS clients see
 * of it. start() writes the configuration, spawns cupsd and polls its socket; stop() ends and
 * reaps the process. The queue methods spawn lpadmin, which inherits this process's environment,
 * so useServer(socketPath()) has to come before them or the commands go to another scheduler. The
 * free functions share that environment: HOME decides where the lpoptions file lies, CUPS_SERVER
 * which scheduler answers. The seen functions ask libcups afresh on each call, independently of
 * PRNSETUP.
 */
#include "libs/prnsetup/tests/privatecups.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cups/cups.h>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace prnsetuptest {

namespace fs = std::filesystem;

namespace {

const char* const kCupsd = "/usr/sbin/cupsd";
const char* const kLpadmin = "/usr/sbin/lpadmin";
const char* const kSampleDrivers = "/usr/share/cups/drv/sample.drv";

bool executable(const char* path) { return ::access(path, X_OK) == 0; }

// Starts program with args (no shell), output to outFile; returns the pid.
pid_t spawn(const std::string& program, const std::vector<std::string>& args, const std::string& outFile)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child carries out these actions in order, so descriptor 1 is already outFile when 2 is
    // duplicated from it and both streams land in one file.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    return pid;
}

// Probes with a real connect, since a socket file alone does not show that anybody is listening.
bool socketAnswers(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::string PrivateCups::unavailableReason()
{
    if (::geteuid() != 0) return "a private CUPS scheduler needs root rights (cupsd drops to user lp)";
    if (!executable(kCupsd)) return std::string("cupsd is not installed (") + kCupsd + ")";
    if (!executable(kLpadmin)) return std::string("lpadmin is not installed (") + kLpadmin + ")";
    if (::access(kSampleDrivers, R_OK) != 0)
        return std::string("the CUPS sample drivers are not installed (") + kSampleDrivers + ")";
    return {};
}

PrivateCups::PrivateCups() = default;

// The body runs before the members are destroyed, so cupsd has ended by the time dir_ goes.
PrivateCups::~PrivateCups() { stop(); }

std::string PrivateCups::socketPath() const { return dir_.file("cups.sock"); }

// Takes up to 1500 bytes from the end of both files; one that does not exist reads as empty and
// gets no heading.
std::string PrivateCups::errorLogTail() const
{
    std::string log;
    for (const char* name : {"log/error_log", "cupsd.out"}) {
        std::ifstream in(dir_.file(name));
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (all.size() > 1500) all = all.substr(all.size() - 1500);
        if (!all.empty()) log += std::string("\n--- ") + name + ":\n" + all;
    }
    return log;
}

std::string PrivateCups::start()
{
    const fs::path root = dir_.path();
    for (const char* sub : {"spool", "tmp", "cache", "state", "log", "ppd"}) fs::create_directories(root / sub);
    // Mode 0755 lets processes running as lp, the user set in cups-files.conf below, pass through
    // the directory.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const std::string r = root.string();
    // The unix socket is the only Listen entry, and the policy names no authentication, so lpadmin
    // needs no password.
    svxtest::writeText(r + "/cupsd.conf",
                       "Listen " + socketPath() +
                           "\n"
                           "LogLevel warn\n"
                           "WebInterface No\n"
                           "Browsing No\n"
                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    // FileDevice has to be on because addQueue gives its queues a file: device.
    svxtest::writeText(r + "/cups-files.conf", "ServerRoot " + r + "\nRequestRoot " + r + "/spool\nTempDir " + r +
                                                   "/tmp\nCacheDir " + r + "/cache\nStateDir " + r +
                                                   "/state\nAccessLog " + r + "/log/access_log\nErrorLog " + r +
                                                   "/log/error_log\nPageLog " + r +
                                                   "/log/page_log\nFileDevice Yes\nUser lp\nGroup lp\n"
                                                   "SystemGroup root\n");
    // With -f cupsd stays in the foreground, so pid_ is the scheduler itself, which waitpid and
    // kill below depend on.
    pid_ = spawn(kCupsd, {"-f", "-c", r + "/cupsd.conf", "-s", r + "/cups-files.conf"}, r + "/cupsd.out");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        // WNOHANG makes waitpid return 0 while cupsd runs. Once it returns the pid, the child is
        // reaped and its number may be reused, so pid_ is reset to keep stop() from signalling it.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // This is the raw wait status, not the exit code: on Linux an exit with 1 shows as
            // 256.
            return "cupsd ended at once (status " + std::to_string(status) + ")" + errorLogTail();
        }
        if (socketAnswers(socketPath())) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop();
    return "cupsd did not open its socket within 20 s" + errorLogTail();
}

void PrivateCups::stop()
{
    // Makes a second stop() do nothing and keeps -1 away from kill, where it would address every
    // process the caller may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    int status = 0;
    // Polls for up to 15 seconds so that cupsd can shut down in order; after that SIGKILL and a
    // blocking wait make sure no zombie stays behind.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    pid_ = -1;
}

int PrivateCups::run(const std::string& program, const std::vector<std::string>& args, std::string* output)
{
    const std::string out = dir_.file("tool.out");
    const pid_t pid = spawn(program, args, out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (output) *output = svxtest::readText(out);
    // A tool ended by a signal has no exit code; 128 makes it count as a failure for callers that
    // test for 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

void PrivateCups::addQueue(const std::string& name)
{
    // Building the driver from the sample drivers takes a while; the first
    // queue's driver file is kept and given to the later ones.
    const std::string cached = dir_.file("generic.ppd");
    const bool haveDriver = fs::exists(cached);
    std::string out;
    const int rc =
        haveDriver
            ? run(kLpadmin, {"-p", name, "-v", "file:///dev/null", "-P", cached, "-E"}, &out)
            : run(kLpadmin, {"-p", name, "-v", "file:///dev/null", "-m", "drv:///sample.drv/generic.ppd", "-E"}, &out);
    if (rc != 0) throw std::runtime_error("lpadmin could not add queue " + name + ": " + out);
    std::error_code ec;
    // For a first queue office, ppd/office.ppd becomes generic.ppd. The error code overload keeps
    // a failed copy from throwing; the next queue then builds the driver again.
    if (!haveDriver) fs::copy_file(dir_.path() / "ppd" / (name + ".ppd"), cached, ec);
}

// Sets the scheduler's default, which counts only while the user's lpoptions names no default of
// its own.
void PrivateCups::setServerDefault(const std::string& name)
{
    std::string out;
    if (run(kLpadmin, {"-d", name}, &out) != 0)
        throw std::runtime_error("lpadmin could not make " + name + " the default: " + out);
}

void PrivateCups::removeAllQueues()
{
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> names;
    // Instances such as office/draft live in the user's options, not on the scheduler, so only
    // plain queue names go to lpadmin.
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance) names.emplace_back(dests[i].name);
    cupsFreeDests(n, dests);
    for (const auto& name : names) {
        std::string out;
        if (run(kLpadmin, {"-x", name}, &out) != 0)
            throw std::runtime_error("lpadmin could not remove queue " + name + ": " + out);
    }
}

const fs::path& userHome()
{
    // The function-local statics make this happen once; dir stays alive until the process exits,
    // so HOME keeps pointing at an existing directory.
    static const fs::path home = [] {
        static svxtest::TempDir dir;
        ::setenv("HOME", dir.path().c_str(), 1);
        ::unsetenv("LPDEST");
        ::unsetenv("PRINTER");
        return dir.path();
    }();
    return home;
}

fs::path userOptionsFile() { return userHome() / ".cups" / "lpoptions"; }

void clearUserOptions()
{
    std::error_code ec;
    fs::remove_all(userHome() / ".cups", ec);
}

void useServer(const std::string& server)
{
    // HOME has to be set before cupsSetServer makes the first libcups call.
    userHome();
    ::setenv("CUPS_SERVER", server.c_str(), 1);
    cupsSetServer(nullptr);  // drop the name libcups has cached
}

std::vector<unsigned char> pascal(const std::string& s)
{
    // The length must fit in the single byte in front: "lab" becomes 3, l, a, b.
    if (s.size() > 255) throw std::invalid_argument("a length-prefixed string holds at most 255 characters");
    std::vector<unsigned char> out(s.size() + 1);
    out[0] = static_cast<unsigned char>(s.size());
    std::copy(s.begin(), s.end(), out.begin() + 1);
    return out;
}

std::string SeenDest::option(const std::string& key) const
{
    for (const auto& [k, v] : options)
        if (k == key) return v;
    return {};
}

std::vector<SeenDest> seenDestinations()
{
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<SeenDest> out;
    for (int i = 0; i < n; ++i) {
        SeenDest d;
        d.name = dests[i].name;
        if (dests[i].instance) d.name += std::string("/") + dests[i].instance;
        d.isDefault = dests[i].is_default != 0;
        for (int j = 0; j < dests[i].num_options; ++j)
            d.options.emplace_back(dests[i].options[j].name, dests[i].options[j].value);
        out.push_back(std::move(d));
    }
    cupsFreeDests(n, dests);
    return out;
}

std::string seenDefault()
{
    // The destination lp prints to when it is given none.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return {};
    std::string name = dest->name;
    if (dest->instance) name += std::string("/") + dest->instance;
    cupsFreeDests(1, dest);
    return name;
}

std::string seenOption(const std::string& dest, const std::string& key)
{
    for (const auto& d : seenDestinations())
        if (d.name == dest) return d.option(key);
    return {};
}

}  // namespace prnsetuptest
