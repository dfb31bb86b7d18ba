// TIPHOOK loaded at run time into an offscreen Qt application, driven by
// right-button presses that travel the way real ones do (through the window
// to the widget under the mouse, and on to its parents when it ignores them).

#define QTEST_QPA_MOUSE_HANDLING
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLibrary>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "libs/tiphook/tiphook.h"

namespace {

using RegisterFn = void (*)(void*, int16_t, const char*, uint32_t, uint32_t);
using UnregisterFn = void (*)(void*);
using ErrorFn = int16_t (*)();
using ErrorTextFn = const char* (*)();

// The library and its exports, resolved by name.
struct TipHookLibrary {
    // The path comes from a macro set outside this source. Destroying a QLibrary does not unload
    // the library, so whoever loads it has to call unload().
    QLibrary lib{QStringLiteral(TIPHOOK_LIBRARY)};
    RegisterFn registerWindow = nullptr;
    UnregisterFn unregisterWindow = nullptr;
    ErrorFn lastError = nullptr;
    ErrorTextFn lastErrorText = nullptr;

    ::testing::AssertionResult load()
    {
        if (!lib.load()) return ::testing::AssertionFailure() << lib.errorString().toStdString();
        // resolve() returns an untyped function pointer and the compiler cannot check the casts,
        // so the aliases above have to match the exports' real signatures. A name that is not
        // found gives null.
        registerWindow = reinterpret_cast<RegisterFn>(lib.resolve("REGISTERWINDOW"));
        unregisterWindow = reinterpret_cast<UnregisterFn>(lib.resolve("UNREGISTERWINDOW"));
        lastError = reinterpret_cast<ErrorFn>(lib.resolve("TIPHOOK_LASTERROR"));
        lastErrorText = reinterpret_cast<ErrorTextFn>(lib.resolve("TIPHOOK_LASTERRORTEXT"));
        if (!registerWindow || !unregisterWindow || !lastError || !lastErrorText)
            return ::testing::AssertionFailure() << "an export is missing";
        return ::testing::AssertionSuccess();
    }
    // Clears the pointers first, since they would otherwise point into code that is no longer
    // mapped. QLibrary::unload() reports failure while another QLibrary object still holds the
    // same library.
    bool unload()
    {
        registerWindow = nullptr;
        unregisterWindow = nullptr;
        lastError = nullptr;
        lastErrorText = nullptr;
        return lib.unload();
    }
};

// Red goes in the low byte, then green, then blue: rgb(255, 255, 160) is 0xA0FFFF. Components have
// to lie within 0 to 255, or they would spill into the next byte.
constexpr uint32_t rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }
const uint32_t kText = rgb(200, 0, 0);
const uint32_t kFill = rgb(255, 255, 160);

// The bubbles on display.
std::vector<QWidget*> bubbles()
{
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TIPHOOK bubble") && w->isVisible()) out.push_back(w);
    return out;
}

// An empty string stands for no bubble at all; tests use it to say that a press showed nothing.
QString shownText()
{
    const auto b = bubbles();
    return b.empty() ? QString() : b.front()->property("text").toString();
}

QRect shownRect()
{
    const auto b = bubbles();
    return b.empty() ? QRect() : b.front()->property("helpRect").toRect();
}

// The position is relative to w, but the event goes through the window, so the widget that
// receives it is the one lying at that point. Callers pick a point not covered by a child when
// they mean w itself.
void press(QWidget* w, QPoint at) { QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, at); }
void release(QWidget* w, QPoint at) { QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, at); }

// A frame at (200, 150) with a child panel and a grandchild button area.
class TipHook : public ::testing::Test {
protected:
    // The library is loaded once and shared by the whole suite through library_, so an entry made
    // in one test would last into the next unless it is unregistered or its window is destroyed.
    static void SetUpTestSuite()
    {
        library_ = new TipHookLibrary;
        ASSERT_TRUE(library_->load());
    }
    static void TearDownTestSuite()
    {
        if (library_) library_->unload();
        delete library_;
        library_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(library_, nullptr);
        ASSERT_NE(library_->registerWindow, nullptr);
        frame_ = std::make_unique<QWidget>();
        frame_->setGeometry(200, 150, 400, 300);
        child_ = new QWidget(frame_.get());
        // The child covers (50, 50) to (249, 199) of the frame, and the grandchild (20, 20) to
        // (79, 59) of the child. Hence (300, 20) in the frame and (150, 100) in the child hit
        // those widgets themselves.
        child_->setGeometry(50, 50, 200, 150);
        grandchild_ = new QWidget(child_);
        grandchild_->setGeometry(20, 20, 60, 40);
        frame_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    }
    void TearDown() override
    {
        // Leaves no bubble and no grab behind for the next test.
        if (!bubbles().empty()) release(frame_.get(), QPoint(5, 5));
        // Deletes the children as well. Tests leave entries behind and rely on the library
        // dropping those of destroyed windows, which ADestroyedWindowTakesItsEntriesAlong checks.
        frame_.reset();
    }
    void registerWindow(QWidget* w, int16_t flags, const char* text, uint32_t color = kText, uint32_t fill = kFill)
    {
        library_->registerWindow(w, flags, text, color, fill);
        // Reads the status at once, while it still describes this call. A failed ASSERT here
        // leaves only the helper, not the calling test.
        ASSERT_EQ(library_->lastError(), SVX_OK) << library_->lastErrorText();
    }
    // What a right press on w shows; the button is released again.
    QString textOnPress(QWidget* w, QPoint at = QPoint(10, 10))
    {
        press(w, at);
        const QString t = shownText();
        release(w, at);
        EXPECT_TRUE(bubbles().empty());
        return t;
    }

    static TipHookLibrary* library_;
    std::unique_ptr<QWidget> frame_;
    QWidget* child_ = nullptr;
    QWidget* grandchild_ = nullptr;
};
TipHookLibrary* TipHook::library_ = nullptr;

TEST_F(TipHook, TheFirstOfTwoRegistrationsWins)
{
    registerWindow(frame_.get(), 0, "first");
    registerWindow(frame_.get(), 0, "second");
    EXPECT_EQ(textOnPress(frame_.get(), QPoint(300, 20)), "first");
    // Removing the first entry uncovers the second; removing both, nothing.
    library_->unregisterWindow(frame_.get());
    EXPECT_EQ(library_->lastError(), SVX_OK);
    EXPECT_EQ(textOnPress(frame_.get(), QPoint(300, 20)), "second");
    library_->unregisterWindow(frame_.get());
    EXPECT_EQ(textOnPress(frame_.get(), QPoint(300, 20)), "");
    library_->unregisterWindow(frame_.get());  // nothing left to remove
    EXPECT_EQ(library_->lastError(), SVX_OK);
}

TEST_F(TipHook, ChildrenShowTheirParentsTextOnlyWithFlagBitZero)
{
    const struct {
        int16_t flags;
        const char* onChild;
    } cases[] = {{0, ""},
                 {TIPHOOK_CHILDREN, "panel"},
                 {TIPHOOK_OWN_COPY, ""},
                 {TIPHOOK_CHILDREN | TIPHOOK_OWN_COPY, "panel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        registerWindow(child_, c.flags, "panel");
        EXPECT_EQ(textOnPress(child_, QPoint(150, 100)), "panel");  // the panel itself
        // The grandchild has no entry, so what appears depends on its parent's entry: only the
        // TIPHOOK_CHILDREN bit matters, with or without TIPHOOK_OWN_COPY.
        EXPECT_EQ(textOnPress(grandchild_), c.onChild);
        // Only the direct parent serves a child.
        EXPECT_EQ(textOnPress(frame_.get(), QPoint(300, 250)), "");
        // Needed between cases: the first entry wins, so a leftover would hide the next case's
        // flags.
        library_->unregisterWindow(child_);
    }
}

TEST_F(TipHook, ParentEntriesServeOnlyDirectChildren)
{
    registerWindow(frame_.get(), TIPHOOK_CHILDREN, "frame");
    EXPECT_EQ(textOnPress(child_, QPoint(150, 100)), "frame");
    // The frame is two levels above the grandchild, and the parent in between, child_, has no
    // entry.
    EXPECT_EQ(textOnPress(grandchild_), "");
}

TEST_F(TipHook, AWindowsOwnEntryBeatsItsParents)
{
    // The child's own entry wins even when the parent's comes first.
    registerWindow(child_, TIPHOOK_CHILDREN, "panel");
    registerWindow(grandchild_, 0, "button");
    EXPECT_EQ(textOnPress(grandchild_), "button");
}

TEST_F(TipHook, CopiedAndBorrowedTexts)
{
    char mine[] = "before";
    char borrowed[] = "before";
    registerWindow(child_, TIPHOOK_OWN_COPY, mine);
    registerWindow(grandchild_, 0, borrowed);
    std::strcpy(mine, "after!");
    // Without TIPHOOK_OWN_COPY the text is read from the caller's buffer at the press, so the
    // buffer has to stay valid as long as the entry can be shown.
    std::strcpy(borrowed, "after!");
    EXPECT_EQ(textOnPress(child_, QPoint(150, 100)), "before");
    EXPECT_EQ(textOnPress(grandchild_), "after!");
}

TEST_F(TipHook, ReleaseRemovesTheBubbleAndTheGrab)
{
    registerWindow(child_, 0, "panel");
    press(child_, QPoint(150, 100));
    ASSERT_EQ(bubbles().size(), 1u);
    // The pressed widget holds the mouse while the bubble shows, so the release reaches it even
    // when the pointer has moved away.
    EXPECT_EQ(QWidget::mouseGrabber(), child_);
    release(child_, QPoint(150, 100));
    EXPECT_TRUE(bubbles().empty());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // The left button shows nothing.
    QTest::mousePress(child_, Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
    EXPECT_TRUE(bubbles().empty());
    QTest::mouseRelease(child_, Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
}

TEST_F(TipHook, OneBubbleAtATime)
{
    auto second = std::make_unique<QWidget>();
    second->setGeometry(620, 300, 150, 150);
    second->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.get()));
    registerWindow(child_, 0, "panel");
    registerWindow(second.get(), 0, "other");
    press(child_, QPoint(150, 100));
    press(second.get(), QPoint(100, 100));  // a press while the first is on display
    ASSERT_EQ(bubbles().size(), 1u);
    EXPECT_EQ(shownText(), "panel");
    release(child_, QPoint(150, 100));
    EXPECT_TRUE(bubbles().empty());
    EXPECT_EQ(textOnPress(second.get(), QPoint(100, 100)), "other");
}

// The bubble's size for a text, computed here from the font's own measures.
QSize expectedBubble(const QString& text, int screenWidth, int* lineWidth = nullptr, int* lines = nullptr)
{
    const QFontMetrics fm(QApplication::font());
    const int one = fm.boundingRect(QRect(0, 0, 32767, 32767), Qt::AlignLeft | Qt::AlignTop, text).width();
    const int lw = std::min(one / 3, screenWidth);
    const QRect wrapped = fm.boundingRect(QRect(0, 0, lw, 32767), Qt::TextWordWrap | Qt::AlignHCenter, text);
    if (lineWidth) *lineWidth = lw;
    if (lines) *lines = wrapped.height() / fm.lineSpacing();
    // Four quarters for the text and one more on each side as margin. The division truncates: a
    // width of 103 gives 6 * 25 = 150.
    return QSize(6 * (wrapped.width() / 4), 6 * (wrapped.height() / 4));
}

TEST_F(TipHook, ALongTextWrapsAtAThirdOfItsWidth)
{
    std::string text;
    const char* words[] = {"baseline", "noise", "of", "the", "concentration", "trace", "left", "and", "right"};
    for (int i = 0; text.size() < 300; ++i) text += std::string(i ? " " : "") + words[i % 9];
    // The loop stops at 300 characters or more; cutting to 300 fixes the length, possibly in
    // mid-word.
    text.resize(300);
    ASSERT_EQ(text.size(), 300u);
    registerWindow(frame_.get(), TIPHOOK_OWN_COPY, text.c_str());
    press(frame_.get(), QPoint(390, 290));  // near the lower right corner of the screen's middle
    const QRect rect = shownRect();
    ASSERT_FALSE(rect.isEmpty());
    int lineWidth = 0, lines = 0;
    const QSize expected =
        expectedBubble(QString::fromStdString(text), frame_->screen()->geometry().width(), &lineWidth, &lines);
    EXPECT_EQ(rect.size(), expected);
    // Three lines or a few more (words do not break exactly at a third),
    // and the text is never wider than the line.
    EXPECT_GE(lines, 3);
    EXPECT_LE(lines, 5);
    // The added 6 is one step of the truncated quarter.
    EXPECT_LE(rect.width(), 6 * (lineWidth / 4) + 6);
    release(frame_.get(), QPoint(390, 290));
}

TEST_F(TipHook, TheBubbleGoesAboveLeftUnlessTheScreenEnds)
{
    const QRect screen = frame_->screen()->geometry();
    const QString text = QStringLiteral("Peak limits are set in the eluogram window");
    const QSize size = expectedBubble(text, screen.width());
    ASSERT_LT(size.width() + 2, 200);  // fits beside the frame on the screen
    ASSERT_LT(size.height() + 2, 150);
    registerWindow(frame_.get(), 0, "Peak limits are set in the eluogram window");

    // Clicks near an edge lie 10 pixels from it, less than the bubble's size, so the bubble has to
    // change sides on that axis. With the frame at the left edge the click is at screen.left() +
    // 10, and a bubble to its left would start off the screen.
    const struct {
        const char* where;
        QPoint frameAt;  // frame position on the screen
        QPoint click;    // in frame coordinates
        bool right;
        bool below;
    } cases[] = {
        {"middle", QPoint(200, 150), QPoint(390, 290), false, false},
        {"left edge", QPoint(screen.left(), 150), QPoint(10, 290), true, false},
        {"top edge", QPoint(200, screen.top()), QPoint(390, 10), false, true},
        {"top left corner", QPoint(screen.left(), screen.top()), QPoint(10, 10), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        frame_->move(c.frameAt);
        QApplication::processEvents();
        const QPoint global = frame_->mapToGlobal(c.click);
        press(frame_.get(), c.click);
        const auto shown = bubbles();
        ASSERT_EQ(shown.size(), 1u);
        const QRect rect = shownRect();
        EXPECT_EQ(rect.size(), size);
        // To the left, the rectangle's last column is global.x() - 1; to the right, its first is
        // global.x() + 1. Either way it leaves the click point free.
        EXPECT_EQ(rect.left(), c.right ? global.x() + 1 : global.x() - size.width());
        EXPECT_EQ(rect.top(), c.below ? global.y() + 1 : global.y() - size.height());

        // The drawing: the fill inside the ellipse above the text, nothing in
        // the far corner, and the tail reaching towards the click point.
        const QImage img = shown.front()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QPoint origin = shown.front()->geometry().topLeft();
        auto pixel = [&](double fx, double fy) {
            return img.pixelColor(rect.left() - origin.x() + int(fx * rect.width()),
                                  rect.top() - origin.y() + int(fy * rect.height()));
        };
        // Both points lie outside the ellipse. At 0.94 of each side the offset from the centre is
        // 0.88 of the half axis, and 2 * 0.88^2 = 1.55 is above 1, so the fill found there belongs
        // to the tail. The far point, with 2 * 0.94^2 = 1.77, has to be transparent.
        const double nearX = c.right ? 0.06 : 0.94, farX = c.right ? 0.97 : 0.03;
        const double nearY = c.below ? 0.06 : 0.94, farY = c.below ? 0.97 : 0.03;
        // A tenth of the way down is above the text, which starts after a margin of about a sixth.
        EXPECT_EQ(pixel(0.5, 0.1).rgb(), QColor(255, 255, 160).rgb());
        EXPECT_EQ(pixel(farX, farY).alpha(), 0);
        EXPECT_EQ(pixel(nearX, nearY).rgb(), QColor(255, 255, 160).rgb());
        // Some of the text is drawn in its colour.
        int textPixels = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor p = img.pixelColor(x, y);
                // Accepts pixels close to the text colour (200, 0, 0). The green limit rejects the
                // fill and edge pixels blended strongly with it, the red limit the black outline.
                if (p.red() > 150 && p.green() < 90 && p.blue() < 90) ++textPixels;
            }
        EXPECT_GT(textPixels, 20);
        release(frame_.get(), c.click);
        EXPECT_TRUE(bubbles().empty());
    }
}

TEST_F(TipHook, RegistrationsThatCannotWorkAreRefused)
{
    int notAWidget = 0;
    const struct {
        const char* what;
        void* window;
        const char* text;
    } cases[] = {
        {"no window", nullptr, "text"},
        {"not a widget", &notAWidget, "text"},
        {"no text", child_, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_->registerWindow(c.window, TIPHOOK_OWN_COPY, c.text, kText, kFill);
        EXPECT_EQ(library_->lastError(), SVX_ERR_ARGUMENT);
        EXPECT_NE(std::string(library_->lastErrorText()), "");
    }
    // A refused call must leave no entry: child_ was a proper window in the last case and still
    // shows nothing.
    EXPECT_EQ(textOnPress(child_, QPoint(150, 100)), "");
}

TEST_F(TipHook, ADestroyedWindowTakesItsEntriesAlong)
{
    auto* panel = new QWidget(frame_.get());
    panel->setGeometry(300, 200, 50, 50);
    panel->show();
    registerWindow(panel, TIPHOOK_OWN_COPY, "gone");
    delete panel;
    // The address is no widget any more; registering it again is refused.
    library_->registerWindow(panel, 0, "again", kText, kFill);
    EXPECT_EQ(library_->lastError(), SVX_ERR_ARGUMENT);
    // The point (320, 220) is where the panel was; the press now lands on the frame, which has no
    // entry.
    EXPECT_EQ(textOnPress(frame_.get(), QPoint(320, 220)), "");
}

// Loading installs the hook, unloading removes it.
TEST(TipHookLoading, UnloadingRemovesTheHook)
{
    QWidget frame;
    frame.setGeometry(200, 150, 300, 200);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Unloading takes effect only when no other QLibrary holds the library, so this relies on
        // the TipHook suite having unloaded its own in TearDownTestSuite.
        TipHookLibrary lib;
        ASSERT_TRUE(lib.load());
        lib.registerWindow(&frame, TIPHOOK_OWN_COPY, "loaded", kText, kFill);
        ASSERT_EQ(lib.lastError(), SVX_OK) << lib.lastErrorText();
        press(&frame, QPoint(250, 150));
        EXPECT_EQ(shownText(), "loaded");
        release(&frame, QPoint(250, 150));
        EXPECT_TRUE(bubbles().empty());
        // The frame outlives the library here, so a hook left installed would call into unmapped
        // code at the next press.
        ASSERT_TRUE(lib.unload());
        // With the library gone the press goes unseen (and nothing breaks).
        press(&frame, QPoint(250, 150));
        EXPECT_TRUE(bubbles().empty());
        release(&frame, QPoint(250, 150));
    }
}

}  // namespace
