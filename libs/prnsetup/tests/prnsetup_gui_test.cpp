// PRNSETUP inside a Qt application: its messages are message boxes owned by
// the caller's window (or the active window), with the right caption, text
// and icon.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "libs/prnsetup/prnsetup.h"
#include "libs/prnsetup/tests/privatecups.h"

namespace {

using namespace prnsetuptest;

// A copy of what a message box showed, taken while it was open, since showMessage destroys the box
// before the call returns.
struct Box {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* owner = nullptr;
    bool modal = false;
};

// Runs f and answers every message box that appears while it runs.
std::vector<Box> answering(const std::function<void()>& f)
{
    std::vector<Box> boxes;
    QTimer timer;
    timer.setInterval(10);
    // box.exec() in showMessage blocks f but runs an event loop of its own, and the timer fires
    // inside it. Without this handler the call would wait for a user for ever.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->parentWidget(), box->isModal()});
        box->accept();
    });
    timer.start();
    f();
    return boxes;
}

void setPrinterAs(void* owner, int16_t notify, const std::string& name)
{
    const auto p = pascal(name);
    SETPRINTERAS(owner, notify, p.data());
}

// Shows two windows and makes window_ the active one, so that a box owned by other_ can only come
// from the owner argument and one owned by window_ from the fallback.
class PrnSetupMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        userHome();
        other_.resize(100, 100);
        other_.show();
        window_.setWindowTitle("caller");
        window_.resize(300, 200);
        window_.show();
        QApplication::setActiveWindow(&window_);
        ASSERT_EQ(QApplication::activeWindow(), &window_);
    }
    QWidget window_;
    QWidget other_;
};

TEST_F(PrnSetupMessages, NoPrinterIsAnExclamationOwnedByTheCaller)
{
    svxtest::TempDir nowhere;
    // Nothing listens on this path, so the list of destinations is empty and PORTRAIT stops in
    // defaultPrinter.
    useServer(nowhere.file("no-scheduler.sock"));
    const auto boxes = answering([&] { PORTRAIT(&other_); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "No Printer Installed");
    // boxIcon turns Icon::Exclamation into Qt's Warning.
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].owner, &other_);
    EXPECT_TRUE(boxes[0].modal);
}

TEST_F(PrnSetupMessages, WithoutAnOwnerTheActiveWindowOwnsTheMessage)
{
    int notAWidget = 0;
    // The address of an int is not null but matches no live widget, so liveWidget compares it
    // without dereferencing it and the active window takes over, as for null.
    for (void* owner : {static_cast<void*>(nullptr), static_cast<void*>(&notAWidget)}) {
        QApplication::setActiveWindow(&window_);
        // 1000 is one above the limit, and the range is checked before any printer is looked up,
        // so this test needs no scheduler.
        const auto boxes = answering([&] { SETPRINTERCOPIES(owner, 1000, 1); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_EQ(boxes[0].text, "Number of copies must be between 1 and 999");
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(boxes[0].owner, &window_);
    }
}

// One scheduler serves the whole suite, while SetUp resets queues and user options before each
// test.
class PrnSetupMessagesCups : public PrnSetupMessages {
protected:
    static void SetUpTestSuite()
    {
        userHome();
        // cups_ stays null here; SetUp skips every test for the same reason before it would use
        // the pointer.
        if (!PrivateCups::unavailableReason().empty()) return;
        cups_ = new PrivateCups;
        startError_ = cups_->start();
    }
    static void TearDownTestSuite()
    {
        delete cups_;
        cups_ = nullptr;
    }
    void SetUp() override
    {
        PrnSetupMessages::SetUp();
        const std::string why = PrivateCups::unavailableReason();
        if (!why.empty()) GTEST_SKIP() << "no private CUPS scheduler: " << why;
        ASSERT_EQ(startError_, "");
        // The server has to be chosen first because the queue methods run lpadmin against
        // CUPS_SERVER.
        useServer(cups_->socketPath());
        clearUserOptions();
        cups_->removeAllQueues();
        cups_->addQueue("office");
        cups_->addQueue("lab");
        cups_->setServerDefault("office");
    }
    static PrivateCups* cups_;
    static std::string startError_;
};
PrivateCups* PrnSetupMessagesCups::cups_ = nullptr;
std::string PrnSetupMessagesCups::startError_;

TEST_F(PrnSetupMessagesCups, ConfirmationsAndRefusals)
{
    // Confirming the printer wants notify to be exactly 1, while copies confirm for anything above
    // 0, so 2 is silent in one row and shown in another. "Lab" fails on letter case alone.
    const struct {
        const char* what;
        std::function<void(void*)> call;
        int boxes;
        const char* caption;
        const char* text;
        QMessageBox::Icon icon;
        const char* defaultAfter;
    } cases[] = {
        {"new printer, notify 1", [](void* w) { setPrinterAs(w, 1, "lab"); }, 1, "Printer is now", "lab",
         QMessageBox::Warning, "lab"},
        {"new printer, notify 2", [](void* w) { setPrinterAs(w, 2, "lab"); }, 0, "", "", QMessageBox::NoIcon, "lab"},
        {"unknown printer", [](void* w) { setPrinterAs(w, 1, "Lab"); }, 1, "Printer Driver not found", "Lab",
         QMessageBox::Critical, "office"},
        {"no name", [](void* w) { setPrinterAs(w, 0, ""); }, 1, "Error", "Printer name not provided",
         QMessageBox::Warning, "office"},
        {"copies, notify 2", [](void* w) { SETPRINTERCOPIES(w, 999, 2); }, 1, "Printer: Copies set to", "999",
         QMessageBox::Information, "office"},
        {"copies, notify 0", [](void* w) { SETPRINTERCOPIES(w, 999, 0); }, 0, "", "", QMessageBox::NoIcon, "office"},
        {"orientation", [](void* w) { LANDSCAPE(w); }, 0, "", "", QMessageBox::NoIcon, "office"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the default a previous row saved, so each row starts from the scheduler's office.
        clearUserOptions();
        const auto boxes = answering([&] { c.call(&other_); });
        // Fatal on a mismatch, so boxes[0] is not read from an empty list.
        ASSERT_EQ(static_cast<int>(boxes.size()), c.boxes);
        if (c.boxes == 1) {
            EXPECT_EQ(boxes[0].caption, c.caption);
            EXPECT_EQ(boxes[0].text, c.text);
            EXPECT_EQ(boxes[0].icon, c.icon);
            EXPECT_EQ(boxes[0].owner, &other_);
        }
        EXPECT_EQ(seenDefault(), c.defaultAfter);
    }
}

}  // namespace
