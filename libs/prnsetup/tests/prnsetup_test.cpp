// PRNSETUP in a program without a Qt application: its messages go to
// standard error.  Most tests run against a private CUPS scheduler.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "libs/prnsetup/prnsetup.h"
#include "libs/prnsetup/tests/privatecups.h"
#include "tests/support/testsupport.h"

namespace {

using namespace prnsetuptest;
namespace fs = std::filesystem;

struct Outcome {
    std::string messages;  // what the call wrote to standard error
    int16_t code = -1;     // PRNSETUP_LASTERROR() after the call
};

Outcome call(const std::function<void()>& f)
{
    // showMessage finds no QApplication in this program and writes to standard error, so capturing
    // that stream yields the messages.
    testing::internal::CaptureStderr();
    f();
    Outcome o;
    o.messages = testing::internal::GetCapturedStderr();
    o.code = PRNSETUP_LASTERROR();
    return o;
}

void setPrinterAs(int16_t notify, const std::string& name)
{
    const auto p = pascal(name);
    SETPRINTERAS(nullptr, notify, p.data());
}

std::string userOptions()
{
    // A missing file counts as empty text, so callers can compare before and after without
    // checking for it.
    return fs::exists(userOptionsFile()) ? svxtest::readText(userOptionsFile().string()) : std::string();
}

// showMessage prints caption, colon, text and a newline, so the caption Error comes first.
const char* const kNoPrinter = "Error: No Printer Installed\n";
const char* const kCopiesRange = "Error: Number of copies must be between 1 and 999\n";

// Every operation on a print system that cannot be reached.
TEST(PrnSetupWithoutScheduler, EveryOperationReportsNoPrinter)
{
    svxtest::TempDir nowhere;
    useServer(nowhere.file("no-scheduler.sock"));
    clearUserOptions();
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"PORTRAIT", [] { PORTRAIT(nullptr); }},
        {"LANDSCAPE", [] { LANDSCAPE(nullptr); }},
        {"SETPRINTERAS", [] { setPrinterAs(1, "office"); }},
        {"SETPRINTERCOPIES", [] { SETPRINTERCOPIES(nullptr, 3, 1); }},
    };
    for (const auto& [name, f] : cases) {
        SCOPED_TRACE(name);
        const Outcome o = call(f);
        // The same text comes from two places: defaultPrinter for orientation and copies, and the
        // empty-list check in SETPRINTERAS.
        EXPECT_EQ(o.messages, kNoPrinter);
        EXPECT_NE(o.code, SVX_OK);
        EXPECT_NE(std::string(PRNSETUP_LASTERRORTEXT()), "");
    }
    EXPECT_FALSE(fs::exists(userOptionsFile()));
}

TEST(PrnSetupWithoutScheduler, CopiesAreCheckedBeforeThePrinter)
{
    svxtest::TempDir nowhere;
    useServer(nowhere.file("no-scheduler.sock"));
    // Both the count and the print system are bad here; the range message shows that the count is
    // tested first, which spares a lookup of destinations.
    const Outcome o = call([] { SETPRINTERCOPIES(nullptr, 0, 1); });
    EXPECT_EQ(o.messages, kCopiesRange);
    EXPECT_EQ(o.code, SVX_ERR_ARGUMENT);
}

// Two queues, "office" (the scheduler's default) and "lab", on a scheduler of
// the test's own; the user's options start empty in every test.
class PrnSetupCups : public ::testing::Test {
protected:
    // Starting cupsd can take seconds, so the tests share one. A failure is kept in startError_
    // and reported by SetUp, which runs for each test.
    static void SetUpTestSuite()
    {
        userHome();
        if (!PrivateCups::unavailableReason().empty()) return;
        cups_ = new PrivateCups;
        startError_ = cups_->start();
    }
    static void TearDownTestSuite()
    {
        delete cups_;  // stops the scheduler
        cups_ = nullptr;
    }
    void SetUp() override
    {
        const std::string why = PrivateCups::unavailableReason();
        if (!why.empty()) GTEST_SKIP() << "no private CUPS scheduler: " << why;
        ASSERT_EQ(startError_, "");
        // Order matters: lpadmin and libcups follow CUPS_SERVER, and a default left in lpoptions
        // would hide the one set on the scheduler.
        useServer(cups_->socketPath());
        clearUserOptions();
        cups_->removeAllQueues();
        cups_->addQueue("office");
        cups_->addQueue("lab");
        cups_->setServerDefault("office");
        ASSERT_EQ(seenDefault(), "office");
    }
    static PrivateCups* cups_;
    static std::string startError_;
};
PrivateCups* PrnSetupCups::cups_ = nullptr;
std::string PrnSetupCups::startError_;

TEST_F(PrnSetupCups, OrientationReachesTheDestinationsOptions)
{
    Outcome o = call([] { LANDSCAPE(nullptr); });
    EXPECT_EQ(o.messages, "");
    EXPECT_EQ(o.code, SVX_OK) << PRNSETUP_LASTERRORTEXT();
    EXPECT_EQ(seenOption("office", "orientation-requested"), "4");
    // The leading space keeps the match independent of the first word on the line, which can be
    // Dest or Default.
    EXPECT_NE(userOptions().find(" office orientation-requested=4"), std::string::npos) << userOptions();
    EXPECT_EQ(seenOption("lab", "orientation-requested"), "");

    o = call([] { PORTRAIT(nullptr); });
    EXPECT_EQ(o.messages, "");
    EXPECT_EQ(o.code, SVX_OK) << PRNSETUP_LASTERRORTEXT();
    EXPECT_EQ(seenOption("office", "orientation-requested"), "3");
    EXPECT_EQ(seenOption("lab", "orientation-requested"), "");
    // Choosing the orientation leaves the default printer as it was.
    EXPECT_EQ(seenDefault(), "office");
}

TEST_F(PrnSetupCups, OrientationFollowsTheUsersDefault)
{
    // lab becomes the user's default while the scheduler's stays office, so LANDSCAPE shows which
    // of the two defaultPrinter takes.
    ASSERT_EQ(call([] { setPrinterAs(0, "lab"); }).code, SVX_OK);
    ASSERT_EQ(call([] { LANDSCAPE(nullptr); }).code, SVX_OK) << PRNSETUP_LASTERRORTEXT();
    EXPECT_EQ(seenOption("lab", "orientation-requested"), "4");
    EXPECT_EQ(seenOption("office", "orientation-requested"), "");
}

TEST_F(PrnSetupCups, SetPrinterAsMakesAnotherQueueTheDefault)
{
    // Only notify 1 confirms; 2 and -1 are as silent as 0, unlike copies, where anything above 0
    // confirms.
    const struct {
        int16_t notify;
        const char* messages;
    } cases[] = {{0, ""}, {1, "Printer is now: lab\n"}, {2, ""}, {-1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notify);
        // Puts the default back to office; otherwise later rows would pass with lab already
        // chosen.
        clearUserOptions();
        ASSERT_EQ(seenDefault(), "office");
        const Outcome o = call([&] { setPrinterAs(c.notify, "lab"); });
        EXPECT_EQ(o.messages, c.messages);
        EXPECT_EQ(o.code, SVX_OK) << PRNSETUP_LASTERRORTEXT();
        EXPECT_EQ(seenDefault(), "lab");
        EXPECT_NE(userOptions().find("Default lab"), std::string::npos) << userOptions();
    }
}

TEST_F(PrnSetupCups, SetPrinterAsWantsTheExactName)
{
    // Each name misses an installed one by letter case, a space or its length; findExact must
    // accept none of them.
    for (const char* name : {"Lab", "LAB", "lab ", " lab", "la", "labs", "Office"}) {
        SCOPED_TRACE(name);
        const Outcome o = call([&] { setPrinterAs(1, name); });
        EXPECT_EQ(o.messages, std::string("Printer Driver not found: ") + name + "\n");
        EXPECT_EQ(o.code, SVX_ERR_ARGUMENT);
        EXPECT_EQ(seenDefault(), "office");
        // The lookup fails before changeDeviceMode, so nothing is stored.
        EXPECT_FALSE(fs::exists(userOptionsFile()));
    }
}

TEST_F(PrnSetupCups, SetPrinterAsWantsAName)
{
    // An empty name is a length byte of 0; the null pointer below becomes an empty string in
    // pascalString, so both end in the same message.
    Outcome o = call([] { setPrinterAs(1, ""); });
    EXPECT_EQ(o.messages, "Error: Printer name not provided\n");
    EXPECT_EQ(o.code, SVX_ERR_ARGUMENT);
    o = call([] { SETPRINTERAS(nullptr, 1, nullptr); });
    EXPECT_EQ(o.messages, "Error: Printer name not provided\n");
    EXPECT_EQ(seenDefault(), "office");
}

TEST_F(PrnSetupCups, SetPrinterAsReadsOnlyTheLengthPrefixedCharacters)
{
    // "lab" followed by characters beyond its length byte.
    std::vector<unsigned char> name = pascal("labXYZ");
    // The buffer holds 6 and labXYZ; with the length cut to 3 only lab belongs to the name.
    // Reading on would look for labXYZ and find nothing.
    name[0] = 3;
    const Outcome o = call([&] { SETPRINTERAS(nullptr, 1, name.data()); });
    EXPECT_EQ(o.messages, "Printer is now: lab\n");
    EXPECT_EQ(seenDefault(), "lab");
}

TEST_F(PrnSetupCups, CopiesOutsideTheRangeAreRefused)
{
    // 0 and 1000 sit just outside 1 to 999; the others are a negative count and both ends of
    // int16_t.
    for (int16_t copies : {int16_t(0), int16_t(1000), int16_t(-1), int16_t(-32768), int16_t(32767)}) {
        SCOPED_TRACE(copies);
        const Outcome o = call([&] { SETPRINTERCOPIES(nullptr, copies, 1); });
        EXPECT_EQ(o.messages, kCopiesRange);
        EXPECT_EQ(o.code, SVX_ERR_ARGUMENT);
        EXPECT_FALSE(fs::exists(userOptionsFile()));
        EXPECT_EQ(seenOption("office", "copies"), "1");
    }
}

TEST_F(PrnSetupCups, CopiesInsideTheRangeAreStored)
{
    // Options are not cleared between rows, so each count has to overwrite the one before. The
    // limits 1 and 999 are both covered, and -3 shows that a negative notify stays silent.
    const struct {
        int16_t copies;
        int16_t notify;
        const char* messages;
    } cases[] = {
        {999, 0, ""}, {999, 2, "Printer: Copies set to: 999\n"}, {2, 1, "Printer: Copies set to: 2\n"}, {1, -3, ""},
        {17, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies);
        const Outcome o = call([&] { SETPRINTERCOPIES(nullptr, c.copies, c.notify); });
        EXPECT_EQ(o.messages, c.messages);
        EXPECT_EQ(o.code, SVX_OK) << PRNSETUP_LASTERRORTEXT();
        EXPECT_EQ(seenOption("office", "copies"), std::to_string(c.copies));
        EXPECT_EQ(seenOption("lab", "copies"), "1");
    }
}

TEST_F(PrnSetupCups, NoDestinationMeansNoPrinter)
{
    // The scheduler still answers, unlike in the suite without one, but lists nothing; the message
    // must be the same.
    cups_->removeAllQueues();
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"PORTRAIT", [] { PORTRAIT(nullptr); }},
        {"LANDSCAPE", [] { LANDSCAPE(nullptr); }},
        {"SETPRINTERAS", [] { setPrinterAs(1, "office"); }},
        {"SETPRINTERAS without a name", [] { setPrinterAs(1, ""); }},
        {"SETPRINTERCOPIES", [] { SETPRINTERCOPIES(nullptr, 3, 1); }},
    };
    // The row without a name shows that SETPRINTERAS looks for an empty list before it looks at
    // the name.
    for (const auto& [name, f] : cases) {
        SCOPED_TRACE(name);
        const Outcome o = call(f);
        EXPECT_EQ(o.messages, kNoPrinter);
        EXPECT_NE(o.code, SVX_OK);
    }
    EXPECT_FALSE(fs::exists(userOptionsFile()));
}

TEST_F(PrnSetupCups, PrintersWithoutADefault)
{
    cups_->removeAllQueues();
    cups_->addQueue("spare");
    // A lone queue does not become the default by itself, so defaultPrinter finds none although
    // the list is not empty.
    ASSERT_EQ(seenDefault(), "");
    EXPECT_EQ(call([] { PORTRAIT(nullptr); }).messages, kNoPrinter);
    EXPECT_EQ(call([] { SETPRINTERCOPIES(nullptr, 4, 0); }).messages, kNoPrinter);
    // A printer can still be chosen, and then it is the default.
    const Outcome o = call([] { setPrinterAs(1, "spare"); });
    EXPECT_EQ(o.messages, "Printer is now: spare\n");
    // SETPRINTERAS searches by name and needs no default, which is the way out of this state;
    // LANDSCAPE then works on spare.
    EXPECT_EQ(seenDefault(), "spare");
    EXPECT_EQ(call([] { LANDSCAPE(nullptr); }).code, SVX_OK);
    EXPECT_EQ(seenOption("spare", "orientation-requested"), "4");
}

TEST_F(PrnSetupCups, SettingsThatCannotBeSavedAreReported)
{
    // The user's options file cannot be written when a directory is in its place.
    fs::create_directories(userOptionsFile());
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"LANDSCAPE", [] { LANDSCAPE(nullptr); }},
        {"SETPRINTERAS", [] { setPrinterAs(1, "lab"); }},
        {"SETPRINTERCOPIES", [] { SETPRINTERCOPIES(nullptr, 3, 1); }},
    };
    // The printer is found and answers, so each call gets as far as store(). Its failure throws
    // before the confirmation, which is why only one message appears although two rows pass notify
    // 1.
    for (const auto& [name, f] : cases) {
        SCOPED_TRACE(name);
        const Outcome o = call(f);
        EXPECT_EQ(o.messages, "Error: Failed to save printer settings\n");
        EXPECT_EQ(o.code, SVX_ERR_FILE_WRITE);
        // The change was made to the list in memory only; a fresh read still gives office.
        EXPECT_EQ(seenDefault(), "office");
    }
}

TEST_F(PrnSetupCups, SavedOptionsOfOtherPrintersAreKept)
{
    // 5 copies go to lab, the default at that moment, and landscape to office after the switch
    // back. Each call stores the options again, so lab's 5 must survive two later stores.
    ASSERT_EQ(call([] { setPrinterAs(0, "lab"); }).code, SVX_OK);
    ASSERT_EQ(call([] { SETPRINTERCOPIES(nullptr, 5, 0); }).code, SVX_OK);
    ASSERT_EQ(call([] { setPrinterAs(0, "office"); }).code, SVX_OK);
    ASSERT_EQ(call([] { LANDSCAPE(nullptr); }).code, SVX_OK);
    EXPECT_EQ(seenOption("lab", "copies"), "5");
    EXPECT_EQ(seenOption("office", "copies"), "1");
    EXPECT_EQ(seenOption("office", "orientation-requested"), "4");
    EXPECT_EQ(seenOption("lab", "orientation-requested"), "");
}

TEST_F(PrnSetupCups, ADestinationThatDoesNotAnswerIsReported)
{
    // The user's options send the default printer's requests to a queue the
    // scheduler does not have.
    fs::create_directories(userOptionsFile().parent_path());
    svxtest::writeText(userOptionsFile().string(), "Dest office printer-uri-supported=ipp://localhost/printers/gone\n");
    ASSERT_EQ(seenDefault(), "office");
    ASSERT_EQ(seenOption("office", "printer-uri-supported"), "ipp://localhost/printers/gone");
    const std::string before = userOptions();
    for (const auto& f : {std::function<void()>([] { LANDSCAPE(nullptr); }),
                          std::function<void()>([] { SETPRINTERCOPIES(nullptr, 9, 1); }),
                          std::function<void()>([] { setPrinterAs(1, "office"); })}) {
        const Outcome o = call(f);
        EXPECT_EQ(o.messages, "Error: Failed to load driver\n");
        EXPECT_EQ(o.code, SVX_ERR_FILE_OPEN);
        // reach() comes before the change and before store(), so the file stays as it was.
        EXPECT_EQ(userOptions(), before);
    }
}

TEST_F(PrnSetupCups, ADefaultPrinterWithoutDriverOrPortIsNoPrinter)
{
    // An empty value in the user's options hides the one from the scheduler. The item is then
    // missing, complete() is false and defaultPrinter treats the destination as absent, without
    // trying to reach it.
    for (const char* item : {"printer-make-and-model", "device-uri"}) {
        SCOPED_TRACE(item);
        fs::create_directories(userOptionsFile().parent_path());
        svxtest::writeText(userOptionsFile().string(), std::string("Dest office ") + item + "=''\n");
        ASSERT_EQ(seenOption("office", item), "");
        const std::string before = userOptions();
        EXPECT_EQ(call([] { PORTRAIT(nullptr); }).messages, kNoPrinter);
        EXPECT_EQ(call([] { SETPRINTERCOPIES(nullptr, 2, 0); }).messages, kNoPrinter);
        EXPECT_EQ(userOptions(), before);
    }
}

TEST_F(PrnSetupCups, SavedOptionsWithoutAUserDefaultKeepTheSchedulersDefault)
{
    // lpoptions with settings of another printer but no default of the user's.
    fs::create_directories(userOptionsFile().parent_path());
    // The line begins with Dest, not Default, so it saves settings without choosing a printer.
    svxtest::writeText(userOptionsFile().string(), "Dest lab copies=3\n");
    ASSERT_EQ(seenDefault(), "office");
    const Outcome o = call([] { LANDSCAPE(nullptr); });
    EXPECT_EQ(o.messages, "");
    EXPECT_EQ(o.code, SVX_OK) << PRNSETUP_LASTERRORTEXT();
    EXPECT_EQ(seenOption("office", "orientation-requested"), "4");
    EXPECT_EQ(seenOption("lab", "orientation-requested"), "");
    // Storing office's orientation must neither drop lab's saved 3 copies nor make another printer
    // the default.
    EXPECT_EQ(seenOption("lab", "copies"), "3");
    EXPECT_EQ(seenDefault(), "office");
}

}  // namespace
