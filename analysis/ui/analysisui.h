// Small pieces the analysis windows and commands share: the language of the
// frame's menu, the wait cursor, the modeless "Working..." dialog, error
// messages and the frame's bottom text area.
#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace elvano::platform::ui {
class Dialog;
class FrameWindow;
}  // namespace elvano::platform::ui

namespace elvano::analysis::ui {

// 0 when the frame's "English Menus" item (1020) is ticked, else 100; the
// platform's language when there is no frame menu.
int frameLanguage(const platform::ui::FrameWindow* frame);

// The wait cursor for the life of the object.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The modeless "Working..." dialog (120 + language offset) with the wait
// cursor, shown for the life of the object.
class WorkingIndicator {
public:
    WorkingIndicator(QWidget* owner, int languageOffset);
    ~WorkingIndicator();
    WorkingIndicator(const WorkingIndicator&) = delete;
    WorkingIndicator& operator=(const WorkingIndicator&) = delete;
    platform::ui::Dialog* dialog() const { return dialog_.get(); }

private:
    WaitCursor wait_;
    std::unique_ptr<platform::ui::Dialog> dialog_;
};

// A stop-icon message box with the caption "Error" / "Fehler".
void showError(QWidget* owner, const QString& text, int languageOffset);

// Writes text into the bottom area of the frame (its status strip).
void writeFrameStatus(platform::ui::FrameWindow* frame, const QString& text);

}  // namespace elvano::analysis::ui
