// Scripted services for tests: every message box, dialog, file dialog,
// chooser, program start, help request and beep is recorded, and answered
// from what the test queued.  Installing a ScriptedServices replaces the
// production services until it goes out of scope.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/services.h"

namespace elvano::platform::ui::test {

class ScriptedServices : public MessageBoxService,
                         public FileDialogService,
                         public ChooserService,
                         public DialogService,
                         public LauncherService,
                         public HelpService,
                         public SoundService {
public:
    ScriptedServices();
    ~ScriptedServices() override;

    // ---- message boxes
    struct Message {
        QString text;
        QString caption;
        int flags;
    };
    std::vector<Message> messages;
    // Answers for the next message boxes; when empty a box is answered with
    // its first button (OK or Yes, Abort, Retry).
    std::deque<int> messageAnswers;
    const Message& lastMessage() const;

    // ---- dialogs
    using Script = std::function<void(Dialog&)>;
    // Queues a script for the next modal run of the dialog with this resource
    // number (language offset included).  The script sets fields and presses
    // buttons; if the dialog is still open afterwards it is cancelled and the
    // run is recorded in `unfinishedDialogs`.
    void onDialog(int resourceId, Script script);
    std::vector<int> dialogsRun;         // resource numbers, in order
    std::vector<int> unexpectedDialogs;  // run with no script queued (cancelled)
    std::vector<int> unfinishedDialogs;  // still open after their script

    // ---- file dialogs
    std::vector<FileDialogRequest> fileRequests;
    // Answers in order; std::nullopt cancels.  With none left the dialog is
    // cancelled.
    std::deque<std::optional<FileDialogResult>> fileAnswers;
    void answerFile(const QString& path, int filterIndex = 1)
    {
        fileAnswers.push_back(FileDialogResult{path, filterIndex});
    }
    void cancelFile() { fileAnswers.push_back(std::nullopt); }

    // ---- choosers
    std::deque<std::optional<QColor>> colorAnswers;
    std::deque<std::optional<QFont>> fontAnswers;
    int colorRequests = 0;
    int fontRequests = 0;

    // ---- programs
    struct Launch {
        QString program;
        QStringList arguments;
    };
    std::vector<Launch> launches;
    bool launchSucceeds = true;

    // ---- help and sound
    std::vector<QString> helpTopics;  // "usinghelp" for Using Help
    int beeps = 0;

    // Services
    int show(QWidget* owner, const QString& text, const QString& caption, int flags) override;
    std::optional<FileDialogResult> run(const FileDialogRequest& request) override;
    std::optional<QColor> chooseColor(QWidget* owner, const QColor& initial, std::vector<QColor>& custom) override;
    std::optional<QFont> chooseFont(QWidget* owner, const QFont& initial) override;
    int exec(Dialog& d) override;
    bool start(const QString& program, const QStringList& arguments) override;
    void showHandbook(QWidget* owner, const QString& topic) override;
    void showUsingHelp(QWidget* owner) override;
    void beep() override;

private:
    std::deque<std::pair<int, Script>> scripts_;
    Services saved_;
};

}  // namespace elvano::platform::ui::test
