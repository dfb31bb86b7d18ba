// File, Open (command 4): the file dialog with the filters "Elvano Input
// Files" and "Text Files" (the second opens the file in the text editor),
// the Open Options dialog 115 / 215 asking which signals to load, the
// format check of SVXFILT for each, and the signal windows, the
// concentration window first.
#pragma once

#include <QString>
#include <vector>

#include "platform/ui/dialog.h"
#include "resources/core/commandregister.h"
#include "signals/ui/signalwindow.h"

namespace elvano::platform::ui {
class FrameWindow;
}

namespace elvano::signals::ui {

constexpr int CmdOpen = resources::number(resources::Command::Open);

class OpenOptionsDialog : public platform::ui::Dialog {
public:
    OpenOptionsDialog(QWidget* parent, int languageOffset);
    // The ticks as OK stored them (a box counts only when its state is 1).
    bool concentration() const { return concentration_; }
    bool lalls() const { return lalls_; }

protected:
    void setupWindow() override;
    bool canClose() override;

private:
    bool concentration_ = true;
    bool lalls_ = true;
};

// Opens the ticked signals of a raw-data file, with the wait cursor: each
// is checked by CHECKFILEFORMAT first; a failed check shows "Input File has
// unknown File Format !" and ends the whole call, a file that cannot be
// loaded is reported and ends it too.  Returns the windows made, children
// of the frame (none without a frame).
std::vector<SignalWindow*> openMeasurement(platform::ui::FrameWindow* frame, const QString& path, bool concentration,
                                           bool lalls);

// The whole command.
void runOpenCommand(platform::ui::FrameWindow* frame);

// Puts command 4 into the frame's table; the progress lines of the signal
// windows go to statusLine.
void installOpenCommand(platform::ui::FrameWindow& frame, StatusLine statusLine);

}  // namespace elvano::signals::ui
