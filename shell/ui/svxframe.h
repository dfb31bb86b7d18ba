// The program's frame window "ELVANO 4 Windows": the menu bar in the
// language of ELVANO.INI, the status strip with the help texts of the menu
// items, the greying of the data commands while no data window is open, and
// the frame's own commands.
#pragma once

#include <QString>
#include <functional>

#include "platform/ui/frame.h"

namespace elvano::shell::ui {

class StatusStrip;
class Toolbar;

class SvxFrame : public platform::ui::FrameWindow {
    Q_OBJECT
public:
    // workDir holds ELVANO.INI (the program's working directory).
    explicit SvxFrame(const QString& workDir);
    ~SvxFrame() override;

    // 0 or 100, read from the tick of "English Menus" (1020).
    int languageOffset() const;
    void switchLanguage(int offset);

    // Sets the commands from the active window's offers (the data commands
    // go grey when no data window is open).
    void greyDataCommands();

    StatusStrip* statusStrip() const { return status_; }
    Toolbar* toolbar() const { return toolbar_; }
    // Replaces the toolbar (the desktop file brings its own); the frame owns it.
    void setToolbar(Toolbar* toolbar);
    // Docks the toolbar: 1 top, 2 left, 4 right; ticks the matching item.
    void setToolbarOrientation(int orientation);
    const QString& workDir() const { return workDir_; }

    // Opens a measurement as File, Open with both data sets does (the
    // command line and the desktop use it).  Installed by the signal windows.
    static void setMeasurementOpener(std::function<void(SvxFrame*, const QString&)> opener);
    bool openMeasurement(const QString& path);

    bool onMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;

    // Message numbers.
    static constexpr int ToolbarLayout1 = 999;
    static constexpr int ToolbarLayout2 = 989;
    static constexpr int StatusUpdateMessage = platform::UserMessageBase + 200;

protected:
    void afterFrameCommand(int command) override;
    void layoutDone() override;
    void changeEvent(QEvent* e) override;

private:
    void installCommands();
    void showHighlightText();
    // Buttons follow the state of the menu items with the same command.
    void syncToolbar();

    QString workDir_;
    StatusStrip* status_ = nullptr;
    Toolbar* toolbar_ = nullptr;
    int highlighted_ = 0;
    bool highlightedPopup_ = false;
};

}  // namespace elvano::shell::ui
