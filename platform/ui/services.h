// Services through which all program logic asks for user interaction.  Each
// has a production implementation on Qt and a scripted one for tests
// (platform/testing), so that tests drive real windows and dialogs offscreen.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace elvano::platform::ui {

class Dialog;

// Message box flags: buttons in the low nibble, icon in the next.
namespace mb {
constexpr int Ok = 0;
constexpr int OkCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
constexpr int IconStop = 16;
constexpr int IconQuestion = 32;
constexpr int IconExclamation = 48;
constexpr int IconInformation = 64;
}  // namespace mb

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows text with caption; flags as in namespace mb.  Returns the answer:
    // IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY or IDIGNORE.
    virtual int show(QWidget* owner, const QString& text, const QString& caption, int flags) = 0;
};

struct FileFilter {
    QString name;     // e.g. "Elvano Input Files"
    QString pattern;  // e.g. "*.qzc"; several patterns separated by ';'
};

struct FileDialogRequest {
    enum Mode { Open, Save };
    Mode mode = Open;
    QWidget* owner = nullptr;
    QString title;
    std::vector<FileFilter> filters;
    int filterIndex = 1;           // preselected filter, from 1
    QString defaultExtension;      // added when the user typed a name without one
    QString directory;             // where the dialog starts ("" = current)
    QString fileName;              // name proposed in the name field
    bool overwritePrompt = false;  // Save: ask before replacing a file
    bool mustExist = true;         // Open: the chosen file must exist
};

struct FileDialogResult {
    QString path;         // absolute path of the chosen file
    int filterIndex = 1;  // the filter the user left selected, from 1
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // Empty when the user cancelled.
    virtual std::optional<FileDialogResult> run(const FileDialogRequest& request) = 0;
};

// The font the font chooser is opened on for a window's font: the family the
// window really draws with (a face that is not installed is replaced by its
// substitute, which the chooser can select; the chooser would otherwise open
// on its own default and change the font on OK), with the window's size,
// weight and slant.
QFont fontChooserPreset(const QFont& font);

class ChooserService {
public:
    virtual ~ChooserService() = default;
    // customColors holds the 16 custom colours of the chooser; the chooser may
    // change them.  Empty when cancelled.
    virtual std::optional<QColor> chooseColor(QWidget* owner, const QColor& initial,
                                              std::vector<QColor>& customColors) = 0;
    virtual std::optional<QFont> chooseFont(QWidget* owner, const QFont& initial) = 0;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // Runs d modally and returns the code it ended with (IDOK, IDCANCEL or the
    // id given to Dialog::endDialog).
    virtual int exec(Dialog& d) = 0;
};

class LauncherService {
public:
    virtual ~LauncherService() = default;
    // Starts program with its argument list (never through a shell) and does
    // not wait.  Returns false when it could not be started.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
};

class HelpService {
public:
    virtual ~HelpService() = default;
    // Opens the handbook at a topic ("" = its index).
    virtual void showHandbook(QWidget* owner, const QString& topic) = 0;
    // Opens the page that explains how to use the help viewer.
    virtual void showUsingHelp(QWidget* owner) = 0;
};

class SoundService {
public:
    virtual ~SoundService() = default;
    virtual void beep() = 0;
};

// The services in force.  Production implementations are installed on first
// use; tests replace them (platform/testing/scripted.h).
struct Services {
    MessageBoxService* messages = nullptr;
    FileDialogService* files = nullptr;
    ChooserService* choosers = nullptr;
    DialogService* dialogs = nullptr;
    LauncherService* launcher = nullptr;
    HelpService* help = nullptr;
    SoundService* sound = nullptr;
};
Services& services();
// Puts the production implementations back.
void resetServices();

// Shortcuts.
int messageBox(QWidget* owner, const QString& text, const QString& caption, int flags);
std::optional<FileDialogResult> fileDialog(const FileDialogRequest& request);
int execDialog(Dialog& d);
void beep();

// Starts the user's text editor, on file when given, else with an empty
// document.  The editor is a setting ("textEditor" in the program's
// settings) with a sensible default found on this system.  Returns false and
// tells the user when no editor can be started.
bool startTextEditor(QWidget* owner, const QString& file = QString());
// The editor command: program followed by arguments.
QStringList textEditorCommand();

}  // namespace elvano::platform::ui
