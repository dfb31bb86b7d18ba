/*
 * Builds the main window's menu, toolbar and status strip and connects the menu commands to the
 * functions that carry them out. Commands are registered once, in installCommands, and ask for the
 * language when they run. Menu highlights and toolbar changes take a detour through posted
 * messages, which onMessage handles. The menu holds the state of the commands; the toolbar copies
 * it, so after a new menu, toolbar or layout syncToolbar has to run.
 */
#include "shell/ui/svxframe.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>

#include "calibration/ui/calibrationwindow.h"
#include "calibration/ui/calvalues.h"
#include "calibration/ui/standardsdialog.h"
#include "database/ui/databasewindow.h"
#include "evaluation/ui/mmdcommands.h"
#include "extrapolation/ui/hmmwindow.h"
#include "extrapolation/ui/moduliwindow.h"
#include "files/ui/importcommands.h"
#include "finder/ui/finderdialog.h"
#include "platform/core/bitmaps.h"
#include "platform/core/language.h"
#include "platform/ui/dialog.h"
#include "platform/ui/helpviewer.h"
#include "platform/ui/mdichild.h"
#include "platform/ui/services.h"
#include "resources/core/commandregister.h"
#include "resources/core/helptexts.h"
#include "resources/core/shell_dialogs.h"
#include "resources/ui/menus.h"
#include "shell/core/inifile.h"
#include "shell/ui/desktop.h"
#include "shell/ui/desktopwindows.h"
#include "shell/ui/reportcommand.h"
#include "shell/ui/statusstrip.h"
#include "shell/ui/toolbar.h"
#include "signals/ui/opencommand.h"

using elvano::resources::Command;

namespace elvano::shell::ui {

namespace {
// One opener shared by all frames, created at the first call. It is empty until installCommands
// sets it, which openMeasurement checks.
std::function<void(SvxFrame*, const QString&)>& opener()
{
    static std::function<void(SvxFrame*, const QString&)> f;
    return f;
}
}  // namespace

// The order counts: the language is read before the menu is built from it, and the status strip
// exists before installCommands hands it to the callbacks of other modules.
SvxFrame::SvxFrame(const QString& workDir) : workDir_(workDir)
{
    setWindowTitle(QStringLiteral("ELVANO 4 Windows"));
    setWindowIcon(platform::programIcon());
    setObjectName(QStringLiteral("SVXWindow"));
    const int offset = readLanguageOffset(workDir_);
    platform::setLanguageOffset(offset);
    platform::ui::setHandbook(resources::handbookPages(offset));
    setMenuTemplate(resources::ui::frameMenu(offset), offset);
    setAccelerators(resources::ui::accelerators());
    status_ = new StatusStrip;
    setStatusStrip(status_);
    // Only notes the item and posts a message. The text is looked up when the message arrives,
    // from the values noted last, so quick moves through a menu end with the text of the latest
    // item.
    connect(this, &platform::ui::FrameWindow::menuHighlighted, this, [this](int command, bool popup) {
        highlighted_ = command;
        highlightedPopup_ = popup;
        platform::postMessage(this, StatusUpdateMessage);
    });
    setToolbar(new Toolbar(this, QStringLiteral("Toolbar_1"), Toolbar::Horizontal));
    // Reads the toolbar_ member at each signal instead of capturing the pointer, so the connection
    // goes on working after setToolbar has put in another toolbar.
    connect(this, &platform::ui::FrameWindow::commandEnabled, this, [this](int command, bool enabled) {
        if (toolbar_) toolbar_->enableTool(command, enabled);
    });
    installCommands();
    greyDataCommands();
}

// Takes ownership of the toolbar and deletes the one before it. Null leaves the frame without a
// toolbar, which is why the other methods test toolbar_ first.
void SvxFrame::setToolbar(Toolbar* toolbar)
{
    if (toolbar_) {
        // The band must be taken out of the frame before the delete, or the frame's layout would
        // keep a pointer to a deleted widget.
        removeBand(toolbar_);
        delete toolbar_;
    }
    toolbar_ = toolbar;
    if (toolbar_) {
        addBand(toolbar_, toolbar_);
        checkCommand(Command::HorizontalToolbar, toolbar_->orientation() == Toolbar::Horizontal);
        checkCommand(Command::LeftToolbar, toolbar_->orientation() == Toolbar::Left);
        checkCommand(Command::RightToolbar, toolbar_->orientation() == Toolbar::Right);
        // The commandEnabled signal reports changes from now on; what was enabled or greyed
        // earlier has to be copied once.
        syncToolbar();
    }
}

// Copies the enabled state of the menu commands to their tools.
void SvxFrame::syncToolbar()
{
    if (!toolbar_) return;
    for (const Toolbar::Tool& t : toolbar_->tools())
        if (!t.gap && !commandActions(t.command).isEmpty())
            toolbar_->enableTool(t.command, isCommandEnabled(t.command));
}

// Moves the existing toolbar instead of making a new one. Choosing the current orientation again
// does nothing.
void SvxFrame::setToolbarOrientation(int orientation)
{
    if (!toolbar_ || toolbar_->orientation() == orientation) return;
    // Updates are locked while the toolbar is hidden, turned and laid out again, so the steps in
    // between do not show. The call with nullptr below releases the lock and must be reached.
    platform::ui::lockWindowUpdate(this);
    toolbar_->hide();
    toolbar_->setOrientation(orientation);
    relayout();
    toolbar_->show();
    platform::ui::lockWindowUpdate(nullptr);
    // The three items act as a group: each is set from the same comparison, so the old check mark
    // goes when the new one comes.
    checkCommand(Command::HorizontalToolbar, orientation == Toolbar::Horizontal);
    checkCommand(Command::LeftToolbar, orientation == Toolbar::Left);
    checkCommand(Command::RightToolbar, orientation == Toolbar::Right);
}

SvxFrame::~SvxFrame()
{
    // The children go first, while the frame is whole: data windows tell it
    // from their destructors that they closed.
    for (platform::ui::MdiChild* c : childWindows()) delete c->subWindow();
}

// The check mark of the English menu item is the record of the language; there is no separate
// member to keep in step with it.
int SvxFrame::languageOffset() const
{
    return isCommandChecked(Command::EnglishMenus) ? platform::English : platform::German;
}

// Exchanges everything that depends on the language while the windows stay open.
void SvxFrame::switchLanguage(int offset)
{
    // Any value but German becomes English, so that nothing else reaches the menu or the stored
    // setting.
    offset = offset == platform::German ? platform::German : platform::English;
    setMenuTemplate(resources::ui::frameMenu(offset), offset);
    platform::setLanguageOffset(offset);
    platform::ui::setHandbook(resources::handbookPages(offset));
    // The constructor reads this value from the same directory at the next start.
    writeLanguageOffset(workDir_, offset);
    // The menu was replaced above, so the tools take their state from its new actions.
    syncToolbar();
    // The new menu takes the state of the active window, which says again
    // what it offers.
    if (platform::ui::MdiChild* active = activeChild())
        active->activated();
    else
        greyDataCommands();
}

// With no window active this passes null, the state in which there are no data to work on.
void SvxFrame::greyDataCommands() { updateCommands(activeChild()); }

void SvxFrame::setMeasurementOpener(std::function<void(SvxFrame*, const QString&)> f) { opener() = std::move(f); }

// False means that no opener is set. True says that the opener was called, not that a window
// opened.
bool SvxFrame::openMeasurement(const QString& path)
{
    if (!opener()) return false;
    opener()(this, path);
    return true;
}

// The handlers call languageOffset() when they run, not here, so a language switch needs no new
// registration.
void SvxFrame::installCommands()
{
    onCommand(Command::New, [this] { platform::ui::startTextEditor(this); });
    onCommand(Command::HmmExtrapolation,
              [this] { extrapolation::ui::hmmExtrapolationCommand(this, languageOffset()); });
    onCommand(Command::Exit, [this] { close(); });
    onCommand(Command::UsingHelp, [this] { platform::ui::services().help->showUsingHelp(this); });
    onCommand(Command::Handbook, [this] { platform::ui::services().help->showHandbook(this, QString()); });
    onCommand(Command::About, [this] {
        platform::ui::Dialog about(this, resources::aboutBox(), languageOffset());
        platform::ui::execDialog(about);
    });
    onCommand(Command::Find, [this] { finder::ui::runFileFinder(this, workDir_, languageOffset()); });
    onCommand(Command::GenerateReport, [this] { generateReport(this, languageOffset()); });
    onCommand(Command::NewCalibrationFile, [this] { calibration::ui::newCalibrationFile(this, languageOffset()); });
    // The callback tests status_ at each call, as it may come later than the command itself.
    onCommand(Command::ShowCalibrationFunction, [this] {
        calibration::ui::showCalibrationFunction(this, [this](const QString& text) {
            if (status_) status_->setText(text);
        });
    });
    onCommand(Command::LoadDatabase, [this] { database::ui::loadDatabase(this, languageOffset()); });
    onCommand(Command::Shearmode, [this] { extrapolation::ui::shearmode(this); });
    onCommand(Command::EnglishMenus, [this] { switchLanguage(platform::English); });
    onCommand(Command::HorizontalToolbar, [this] { setToolbarOrientation(Toolbar::Horizontal); });
    onCommand(Command::LeftToolbar, [this] { setToolbarOrientation(Toolbar::Left); });
    onCommand(Command::RightToolbar, [this] { setToolbarOrientation(Toolbar::Right); });
    // The toolbar's question mark opens the handbook at the active window's
    // topic; its "M" button starts the evaluation of the active signal window.
    onCommand(Command::Help, [this] {
        platform::ui::MdiChild* c = activeChild();
        // Without an active window the topic is a null string, the same as for the Handbook
        // command.
        platform::ui::services().help->showHandbook(this, c ? c->helpTopic() : QString());
    });
    // Sent on as Start Calculation, so the button and the menu item take the same path.
    onCommand(Command::EvaluateSignal, [this] { sendCommand(Command::StartCalculation); });
    // Save and restore share the path, the error message and the closing note, so one function
    // serves both; the flag selects the direction.
    const auto desktop = [this](bool save) {
        const QString path = QDir(workDir_).filePath(QStringLiteral("ELVANO.DSK"));
        const bool de = languageOffset() == platform::German;
        QStringList notStored;
        const DesktopResult r = save ? saveDesktop(*this, path, &notStored) : restoreDesktop(*this, path);
        // A failure ends here. On a restore this means that no data windows are opened again
        // either.
        if (r != DesktopResult::Ok) {
            platform::ui::messageBox(this, desktopMessage(r, languageOffset()),
                                     de ? QStringLiteral("Fehler") : QStringLiteral("Disk error"),
                                     platform::ui::mb::IconExclamation);
            return;
        }
        QString told;
        // A save can succeed and still leave windows out, so their titles are told in a note and
        // not as an error.
        if (save && !notStored.isEmpty())
            told = (de ? QStringLiteral("Die Arbeitsoberfläche wurde gespeichert. Diese Ergebnisfenster entstehen aus "
                                        "einer Berechnung und werden nicht gespeichert:\n")
                       : QStringLiteral("The desktop was saved. These result windows come from a calculation and are "
                                        "not stored:\n")) +
                   notStored.join(QLatin1Char('\n'));
        if (!save) {
            // Runs after the desktop file has been restored. A companion file that is absent or
            // malformed gives no list; the restore then counts as done, with no windows opened and
            // no message.
            const auto windows = readDesktopWindows(desktopWindowsPath(path));
            const QStringList gone = windows ? reopenDesktopWindows(*this, *windows, languageOffset()) : QStringList();
            if (!gone.isEmpty())
                told = (de ? QStringLiteral("Diese Dateien fehlen oder konnten nicht geöffnet werden; die übrigen "
                                            "Fenster wurden wieder geöffnet:\n")
                           : QStringLiteral("These files are gone or could not be opened; the other windows were "
                                            "opened again:\n")) +
                       gone.join(QLatin1Char('\n'));
        }
        if (!told.isEmpty())
            platform::ui::messageBox(this, told, de ? QStringLiteral("Arbeitsoberfläche") : QStringLiteral("Desktop"),
                                     platform::ui::mb::IconInformation);
    };
    // Each handler holds its own copy of the function, because the local one ends with this
    // method.
    onCommand(Command::SaveDesktop, [desktop] { desktop(true); });
    onCommand(Command::RestoreDesktop, [desktop] { desktop(false); });
    onCommand(Command::GermanMenus, [this] { switchLanguage(platform::German); });
    files::ui::installImportCommands(*this);
    calibration::ui::installStandardCalibrationCommand(*this);
    // The callback is kept by another module and may outlive the strip; the QPointer turns null
    // when the strip is deleted.
    evaluation::ui::installMmdCommands(*this, [strip = QPointer<StatusStrip>(status_)](const QString& text) {
        if (strip) strip->setReadout(text);
    });
    // File, Open and the command line open signal windows; their progress
    // lines go to the status strip.
    QPointer<StatusStrip> strip(status_);
    signals::ui::installOpenCommand(*this, [strip](const QString& text) {
        if (!strip) return;
        strip->setText(text);
        // Paints at once. An update would wait for the event loop, which does not run while the
        // files are being opened, and the progress lines would not be seen.
        strip->repaint();
    });
    // Opens both signals of the file. The frame comes in as an argument, so the shared opener is
    // not tied to the frame that set it.
    setMeasurementOpener([](SvxFrame* f, const QString& path) { signals::ui::openMeasurement(f, path, true, true); });
}

// Forgets the highlighted item once a command has run. A status message still on its way then
// finds 0 and clears the strip instead of bringing the old help text back.
void SvxFrame::afterFrameCommand(int)
{
    highlighted_ = 0;
    highlightedPopup_ = false;
    if (status_) status_->setText(QString());
}

void SvxFrame::showHighlightText()
{
    if (!status_) return;
    if (highlighted_ == 0) {
        status_->setText(QString());
        return;
    }
    // The flag is needed beside the number because popups and plain items are looked up
    // differently.
    const int number = resources::helpTextNumber(highlighted_, highlightedPopup_);
    if (number == 0) return;  // items without a text leave the strip as it is
    status_->setText(resources::helpText(number, languageOffset()));
}

// With no data window open the frame goes back to the first toolbar layout. This is posted, not
// done here, because loading a layout docks the toolbar anew and this call comes from the layout
// itself.
void SvxFrame::layoutDone()
{
    if (platform::ui::dataWindowCount() == 0) {
        platform::postMessage(this, ToolbarLayout1);
        greyDataCommands();
    }
}

void SvxFrame::changeEvent(QEvent* e) { platform::ui::FrameWindow::changeEvent(e); }

// Returns true for the messages handled here and false for the rest.
bool SvxFrame::onMessage(int message, std::intptr_t, std::intptr_t)
{
    switch (message) {
    case StatusUpdateMessage: showHighlightText(); return true;
    case platform::ui::DataWindowsClosedMessage: greyDataCommands(); return true;
    case ToolbarLayout1:
    case ToolbarLayout2:
        // Both layout messages share these steps. The toolbar is hidden while its tools are
        // exchanged, so the half-built state does not show.
        if (toolbar_) {
            toolbar_->hide();
            toolbar_->loadLayout(message == ToolbarLayout1 ? QStringLiteral("ToolBar_1") : QStringLiteral("ToolBar_2"));
            // The tools just loaded do not know the state of their commands yet.
            syncToolbar();
            // Dock the new layout at once rather than at the next resize.
            if (QWidget* c = centralWidget()) {
                QRect r = c->rect();
                toolbar_->layoutBand(r);
            }
            toolbar_->show();
        }
        return true;
    default: return false;
    }
}

}  // namespace elvano::shell::ui
