/*
 * Takes the user from the file chooser to open signal windows. runOpenCommand asks for a path and
 * either passes it to the text editor or asks which signals to show, then openMeasurement loads
 * one window for each chosen kind. installOpenCommand ties this to the frame's command and sets
 * the status line first, ahead of any load the command can start.
 */
#include "signals/ui/opencommand.h"

#include <QApplication>

#include "libs/svxfilt/svxfilt.h"
#include "platform/core/language.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/ui/signals_dialogs.h"

namespace elvano::signals::ui {

namespace {

// Restores the cursor on every way out of the scope, exceptions included. Qt stacks override
// cursors, so each set needs exactly one restore; a copy would restore twice.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool isRawDataFile(const QString& path)
{
    const QByteArray name = path.toUtf8();
    // Starts as bad, so a check that leaves the flag untouched counts as a refusal.
    uint8_t bad = 1;
    CHECKFILEFORMAT(name.constData(), RawDataFile, &bad);
    return bad == 0;
}

}  // namespace

OpenOptionsDialog::OpenOptionsDialog(QWidget* parent, int languageOffset)
    : platform::ui::Dialog(parent, resources::ui::openOptionsDialog(), languageOffset)
{
}

void OpenOptionsDialog::setupWindow()
{
    setCheck(resources::ui::OpenConcentration, 1);
    setCheck(resources::ui::OpenLalls, 1);
}

// Copies the ticks into members so the choice can be read once the dialog has ended. Clearing both
// boxes is accepted; openMeasurement then opens nothing.
bool OpenOptionsDialog::canClose()
{
    concentration_ = checkState(resources::ui::OpenConcentration) == 1;
    lalls_ = checkState(resources::ui::OpenLalls) == 1;
    return true;
}

// Returns the windows opened so far, even after a failure: if Concentration loads and Lalls
// throws, the list holds the first window, which stays open. An empty list can also mean that no
// kind was chosen or that there is no frame.
std::vector<SignalWindow*> openMeasurement(platform::ui::FrameWindow* frame, const QString& path, bool concentration,
                                           bool lalls)
{
    std::vector<SignalWindow*> made;
    if (!frame) return made;
    const int offset = platform::languageOffset();
    const bool de = offset == platform::German;
    const WaitCursor wait;
    for (const SignalKind kind : {SignalKind::Concentration, SignalKind::Lalls}) {
        if (!(kind == SignalKind::Concentration ? concentration : lalls)) continue;
        // Checked inside the loop, so a call with no kind chosen shows no message about the file.
        if (!isRawDataFile(path)) {
            platform::ui::messageBox(frame,
                                     de ? QStringLiteral("Eingabe Datei besitzt unbekanntes Datei Format !")
                                        : QStringLiteral("Input File has unknown File Format !"),
                                     de ? QStringLiteral("Fehler") : QStringLiteral("Input Error"),
                                     platform::ui::mb::IconExclamation);
            return made;
        }
        std::unique_ptr<SignalWindow> w;
        try {
            w = SignalWindow::load(frame, path, kind, offset);
        } catch (const std::exception& e) {
            SignalWindow::showStatus(QString());
            platform::ui::messageBox(frame, describeTraceFailure(e, offset, path),
                                     de ? QStringLiteral("Fehler") : QStringLiteral("Error"),
                                     platform::ui::mb::IconStop);
            return made;
        }
        // The window must leave the unique_ptr before the end of this pass, or it would be deleted
        // while the frame and the returned list still point to it.
        SignalWindow* window = w.release();
        frame->addChild(window, true);
        SignalWindow::showStatus(QString());
        made.push_back(window);
    }
    return made;
}

void runOpenCommand(platform::ui::FrameWindow* frame)
{
    platform::ui::FileDialogRequest req;
    req.mode = platform::ui::FileDialogRequest::Open;
    req.owner = frame;
    req.filters = {{QStringLiteral("Elvano Input Files"), QStringLiteral("*.qzc")},
                   {QStringLiteral("Text Files"), QStringLiteral("*.*")}};
    req.filterIndex = 1;
    req.defaultExtension = QStringLiteral("QZC");
    req.mustExist = true;
    const auto chosen = platform::ui::fileDialog(req);
    if (!chosen) return;
    // Filter numbers count from 1, so 2 is the text entry; a file chosen under it goes to the
    // editor whatever its extension and skips the options.
    if (chosen->filterIndex == 2) {
        platform::ui::startTextEditor(frame, chosen->path);
        return;
    }
    OpenOptionsDialog options(frame, platform::languageOffset());
    if (platform::ui::execDialog(options) != platform::IDOK) return;
    openMeasurement(frame, chosen->path, options.concentration(), options.lalls());
}

void installOpenCommand(platform::ui::FrameWindow& frame, StatusLine statusLine)
{
    SignalWindow::setStatusLine(std::move(statusLine));
    // The handler keeps the frame's address, so it must not be called after the frame is gone.
    frame.onCommand(CmdOpen, [f = &frame] { runOpenCommand(f); });
}

}  // namespace elvano::signals::ui
