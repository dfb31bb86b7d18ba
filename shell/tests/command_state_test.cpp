// The enabled state of the frame's commands for each state of the windows:
// what the signal and database windows enable and grey, and what the frame
// greys while no data window is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <vector>

#include "database/ui/databasewindow.h"
#include "platform/core/language.h"
#include "platform/testing/scripted.h"
#include "platform/ui/frame.h"
#include "platform/ui/mdichild.h"
#include "resources/core/commandregister.h"
#include "resources/ui/menus.h"
#include "shell/ui/svxframe.h"
#include "signals/ui/signalwindow.h"
#include "tests/support/testsupport.h"

using elvano::resources::Command;

namespace {

// A window that offers what it is given.
class OfferingChild : public elvano::platform::ui::MdiChild {
public:
    // Both offer masks are fixed at construction, so a test decides exactly what the frame sees
    // without opening a real signal or database window.
    OfferingChild(elvano::platform::ui::FrameWindow* f, unsigned offers, unsigned standing)
        : elvano::platform::ui::MdiChild(f), offers_(offers), standing_(standing)
    {
    }
    // Read for the active window: these bits stand for what the window can do while it has the
    // focus.
    unsigned commandOffers() const override { return offers_; }
    // Bits that count although another window is active. An open database behind a signal window,
    // for example, keeps CloseDatabase enabled through them.
    unsigned standingOffers() const override { return standing_; }
    // As the program's windows do: the frame sets the menu from the offers.
    void activated() override
    {
        // The guard covers a child without a frame. Passing this window makes its offers, not
        // those of a sibling, decide the menu.
        if (frame()) frame()->updateCommands(this);
    }

private:
    // Bit masks in the sense of resources::need, combined and tested bitwise; 0 offers nothing.
    unsigned offers_, standing_;
};

using List = std::vector<Command>;

// The signal window's focus: these enabled, those greyed.
const List kSignalEnabled = {Command::SetMarkers,
                             Command::Smoothing,
                             Command::StatisticsCalculation,
                             Command::GaussianFit,
                             Command::ShowNoiseStatistics,
                             Command::DiagramColour,
                             Command::Font,
                             Command::PenSize1,
                             Command::PenSize2,
                             Command::PenSize3,
                             Command::PenSize4,
                             Command::PenSize5,
                             Command::BackgroundColour,
                             Command::StartCalculation,
                             Command::Copy,
                             Command::Save,
                             Command::SaveAs,
                             Command::PrinterSetup,
                             Command::ImportOld,
                             Command::ExportAscii,
                             Command::Print,
                             Command::Caption};
// CloseDatabase is left out because it follows whether a database is open anywhere, not the signal
// window's focus. Cases that know the answer add it themselves; the two plain signal cases do not
// check it.
const List kSignalGreyed = {Command::Paste,      Command::Undo,          Command::Clear,     Command::Delete,
                            Command::Cut,        Command::Append,        Command::Insert,    Command::DeleteRecord,
                            Command::Pack,       Command::SaveDatabase,  Command::Structure, Command::GoTo,
                            Command::GotoPrior,  Command::GotoNext,      Command::GotoFirst, Command::GotoLast,
                            Command::FindRecord, Command::ChiSquareTest, Command::KsTest,    Command::FTest,
                            Command::TTest,      Command::DriftTest};
// Kept apart from the signal lists because they change sides: enabled with
// signalWindowOffers(true), the pen of width 1, and greyed with signalWindowOffers(false).
const List kPenStyles = {Command::PenStyleSolid, Command::PenStyleDash, Command::PenStyleDot, Command::PenStyleDashDot,
                         Command::PenStyleDashDotDot};
// The database window's focus.
const List kRecordEditing = {Command::Append, Command::Insert, Command::DeleteRecord, Command::Pack,
                             Command::SaveDatabase};
// These stay enabled for a read-only table too, including Cut, Paste and the other clipboard
// commands; only kRecordEditing moves to the greyed side there.
const List kRecordMoving = {Command::Structure, Command::GoTo,     Command::GotoPrior,  Command::GotoNext,
                            Command::GotoFirst, Command::GotoLast, Command::FindRecord, Command::CloseDatabase,
                            Command::Cut,       Command::Copy,     Command::Paste,      Command::Delete,
                            Command::Clear,     Command::Undo};
// Copy is missing on purpose: it is enabled for a database window as well as for a signal window
// and so belongs to kRecordMoving. Together with kRecordEditing and kRecordMoving this list covers
// the same commands as kDataCommands, so a new data command needs a place in both groupings.
const List kDatabaseGreyed = {Command::SetMarkers,
                              Command::Smoothing,
                              Command::StatisticsCalculation,
                              Command::GaussianFit,
                              Command::ShowNoiseStatistics,
                              Command::DiagramColour,
                              Command::Font,
                              Command::PenSize1,
                              Command::PenSize2,
                              Command::PenSize3,
                              Command::PenSize4,
                              Command::PenSize5,
                              Command::BackgroundColour,
                              Command::StartCalculation,
                              Command::Save,
                              Command::SaveAs,
                              Command::Print,
                              Command::PrinterSetup,
                              Command::ImportOld,
                              Command::ExportAscii,
                              Command::FTest,
                              Command::TTest,
                              Command::Caption,
                              Command::ChiSquareTest,
                              Command::KsTest,
                              Command::DriftTest,
                              Command::PenStyleSolid,
                              Command::PenStyleDash,
                              Command::PenStyleDot,
                              Command::PenStyleDashDot,
                              Command::PenStyleDashDotDot};
// Without a data window: the data commands.
const List kDataCommands = {Command::SetMarkers,
                            Command::Smoothing,
                            Command::StatisticsCalculation,
                            Command::GaussianFit,
                            Command::ShowNoiseStatistics,
                            Command::DiagramColour,
                            Command::Font,
                            Command::PenSize1,
                            Command::PenSize2,
                            Command::PenSize3,
                            Command::PenSize4,
                            Command::PenSize5,
                            Command::BackgroundColour,
                            Command::StartCalculation,
                            Command::Copy,
                            Command::Paste,
                            Command::Undo,
                            Command::Clear,
                            Command::Delete,
                            Command::Cut,
                            Command::Append,
                            Command::Insert,
                            Command::DeleteRecord,
                            Command::Pack,
                            Command::SaveDatabase,
                            Command::Structure,
                            Command::GoTo,
                            Command::GotoPrior,
                            Command::GotoNext,
                            Command::GotoFirst,
                            Command::GotoLast,
                            Command::FindRecord,
                            Command::CloseDatabase,
                            Command::Save,
                            Command::SaveAs,
                            Command::Print,
                            Command::PrinterSetup,
                            Command::ImportOld,
                            Command::ExportAscii,
                            Command::FTest,
                            Command::Caption,
                            Command::ChiSquareTest,
                            Command::KsTest,
                            Command::TTest,
                            Command::DriftTest,
                            Command::PenStyleSolid,
                            Command::PenStyleDash,
                            Command::PenStyleDot,
                            Command::PenStyleDashDot,
                            Command::PenStyleDashDotDot};
// Commands no window state touches: the program's own and the help's.
const List kUntouchedEnabled = {Command::New,
                                Command::Open,
                                Command::ImportAscii,
                                Command::Find,
                                Command::GenerateReport,
                                Command::Exit,
                                Command::LoadDatabase,
                                Command::LoadMmd,
                                Command::GraphicsEditor,
                                Command::HmmExtrapolation,
                                Command::Shearmode,
                                Command::ShowCalibrationFunction,
                                Command::SaveDesktop,
                                Command::RestoreDesktop,
                                Command::UsingHelp,
                                Command::Handbook,
                                Command::About,
                                Command::EnglishMenus,
                                Command::GermanMenus,
                                Command::HorizontalToolbar};
// The calibration window's fits: enabled while a calibration window is open.
const List kCalibrationFits = {Command::Transformation, Command::PolynomialFit, Command::SplineFit};
// No test sets these beforehand. The check therefore shows that they are greyed once the menu is
// built and that an update for any of the window states leaves them so.
const List kUntouchedGreyed = {Command::HelpIndex, Command::TopicSearch, Command::Glossary};

// Joins the lists in order and keeps duplicates, which only repeat a check. What must not happen
// is one command in both the enabled and the greyed list of a case: it would be expected on and
// off at once, and the case could not pass.
List join(std::initializer_list<List> lists)
{
    // Starts empty, so joining no lists, or only empty ones, gives an empty list and the loops
    // over it check nothing.
    List r;
    for (const List& l : lists) r.insert(r.end(), l.begin(), l.end());
    return r;
}

// One row of the table below. A command named in neither list is not checked for that row, so
// leaving one out hides a change in its state rather than reporting it.
struct Case {
    const char* name;
    unsigned activeOffers;    // the active window's
    // With 0 no second window is created at all.
    unsigned standingOffers;  // another open window's
    // The window is still added to the frame, but the update is given a null pointer in its place.
    bool noActiveWindow;
    List enabled;
    List greyed;
};

// Each row runs in four steps: build a menu, set the listed commands to the opposite of what is
// expected, update for the active window, then compare. Both directions are checked, so an update
// that only enables or only greys fails.
TEST(CommandState, EachWindowStateEnablesExactlyItsCommands)
{
    // Created before the first frame and, as locals are destroyed in reverse order, still there
    // when the last one goes.
    elvano::platform::ui::test::ScriptedServices scripted;
    // The language is set outside any frame and could still be the one an earlier test chose, so
    // it is fixed here to match the English menu template used below.
    elvano::platform::setLanguageOffset(elvano::platform::English);
    // Reduces a database window's offers to the one part that still counts when it is not active.
    // If tableOffers() stopped reporting DatabaseOpen, this would be 0, no second window would be
    // added and the row expecting CloseDatabase would have nothing to enable it.
    const unsigned db =
        elvano::database::ui::DatabaseWindow::tableOffers(false) & elvano::resources::need::DatabaseOpen;
    // The bool passed to signalWindowOffers() selects the pen of width 1, the one passed to
    // tableOffers() a read-only table. The signal rows differ by one condition each: with the
    // database behind it CloseDatabase joins the enabled list, while with a calibration window
    // behind it the three fits do and CloseDatabase has to be greyed.
    const std::vector<Case> cases = {
        {"no data window", 0, 0, true, {}, join({kDataCommands, kCalibrationFits})},
        {"signal window, pen 2 wide", elvano::signals::ui::signalWindowOffers(false), 0, false, kSignalEnabled,
         join({kSignalGreyed, kPenStyles, kCalibrationFits})},
        {"signal window, pen 1 wide", elvano::signals::ui::signalWindowOffers(true), 0, false,
         join({kSignalEnabled, kPenStyles}), join({kSignalGreyed, kCalibrationFits})},
        {"signal window, a database open", elvano::signals::ui::signalWindowOffers(false), db, false,
         join({kSignalEnabled, {Command::CloseDatabase}}), join({kSignalGreyed, kPenStyles, kCalibrationFits})},
        {"signal window, a calibration window open", elvano::signals::ui::signalWindowOffers(false),
         elvano::resources::need::CalibrationFits, false, join({kSignalEnabled, kCalibrationFits}),
         join({kSignalGreyed, kPenStyles, {Command::CloseDatabase}})},
        {"database window", elvano::database::ui::DatabaseWindow::tableOffers(false), 0, false,
         join({kRecordEditing, kRecordMoving}), join({kDatabaseGreyed, kCalibrationFits})},
        {"read-only database window", elvano::database::ui::DatabaseWindow::tableOffers(true), 0, false, kRecordMoving,
         join({kRecordEditing, kDatabaseGreyed, kCalibrationFits})},
    };
    // A new frame for each row keeps the menu state and windows of one row out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        elvano::platform::ui::FrameWindow frame;
        // The menu comes first because the presets that follow act on its commands.
        frame.setMenuTemplate(elvano::resources::ui::frameMenu(elvano::platform::English), elvano::platform::English);
        // Whatever another window left: every item the other way round.
        for (Command k : c.enabled) frame.enableCommand(k, false);
        // Without these presets a command that the update forgot could pass merely because the new
        // menu already had it in the right state.
        for (Command k : c.greyed) frame.enableCommand(k, true);
        // Its standing offers are 0, so whatever the row expects from the active window has to
        // come through commandOffers().
        auto* active = new OfferingChild(&frame, c.activeOffers, 0);
        frame.addChild(active);
        // The second window offers nothing as an active window. Its bits can only take effect as
        // standing offers, which is the path the row is meant to test.
        if (c.standingOffers != 0) frame.addChild(new OfferingChild(&frame, 0, c.standingOffers));
        // Called explicitly after both windows are added, so the window named here decides the
        // result, whichever of them the frame may have activated on the way.
        frame.updateCommands(c.noActiveWindow ? nullptr : active);
        for (Command k : c.enabled) EXPECT_TRUE(frame.isCommandEnabled(k)) << elvano::resources::number(k);
        for (Command k : c.greyed) EXPECT_FALSE(frame.isCommandEnabled(k)) << elvano::resources::number(k);
        // Checked in every row, including the one without a data window, so an update that greys
        // too much is noticed.
        for (Command k : kUntouchedEnabled) EXPECT_TRUE(frame.isCommandEnabled(k)) << elvano::resources::number(k);
        for (Command k : kUntouchedGreyed) EXPECT_FALSE(frame.isCommandEnabled(k)) << elvano::resources::number(k);
    }
}

// The menu rebuilt for the other language, and the frame's own relayout while
// no data window is open, take the active window's state again.
TEST(CommandState, LanguageSwitchAndRelayoutKeepTheActiveWindowsCommands)
{
    // Unlike the test above, this one never calls updateCommands() itself. The state has to come
    // from the child's activation and from what the frame does on a language switch and a resize.
    elvano::platform::ui::test::ScriptedServices scripted;
    // Hides the outer Case inside this test. One window is open per row, so there are no standing
    // offers to describe.
    struct Case {
        const char* name;
        unsigned offers;
        List enabled;
        List greyed;
    };
    // Pen styles are greyed in the first row because signalWindowOffers(false) stands for the
    // wider pen. CloseDatabase is again not checked there.
    const std::vector<Case> cases = {
        {"signal window", elvano::signals::ui::signalWindowOffers(false), kSignalEnabled,
         join({kSignalGreyed, kPenStyles})},
        {"database window", elvano::database::ui::DatabaseWindow::tableOffers(false),
         join({kRecordEditing, kRecordMoving}), kDatabaseGreyed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the frame and so destroyed after it: the directory outlives the frame
        // that was given its path.
        svxtest::TempDir dir;
        elvano::shell::ui::SvxFrame frame(QString::fromStdString(dir.path().string()));
        frame.resize(800, 600);
        frame.show();
        auto* w = new OfferingChild(&frame, c.offers, 0);
        frame.addChild(w);
        // Lets pending show and activation events run, so the switch below starts from a settled
        // window.
        QApplication::processEvents();
        // Two languages guarantee at least one real change, whichever one the frame starts with:
        // from English both passes switch, from German the second does.
        for (int offset : {elvano::platform::German, elvano::platform::English}) {
            frame.switchLanguage(offset);
            // The offset differs between the passes and so does the width. The second resize is
            // thus a real change of size; Qt sends no resize event when the size stays the same.
            frame.resize(820 + offset, 620);
            QApplication::processEvents();
            // Checked after each pass, not just at the end, so a state lost by the first switch
            // cannot be hidden by the second. The offset in the message tells which language
            // failed.
            for (Command k : c.enabled)
                EXPECT_TRUE(frame.isCommandEnabled(k)) << offset << " " << elvano::resources::number(k);
            // A rebuilt menu that came up with everything enabled would pass the loop above; this
            // one catches it.
            for (Command k : c.greyed)
                EXPECT_FALSE(frame.isCommandEnabled(k)) << offset << " " << elvano::resources::number(k);
        }
    }
}

}  // namespace
