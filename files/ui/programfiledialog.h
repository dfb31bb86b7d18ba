// The program's own file dialog: an edit field for a file name or a mask
// (100), the directory being listed (101), the files of that directory that
// match the mask (102) and its subdirectories (103), with OK, Cancel and
// Help.  Two templates use it: 100/200 "Files" (the graphics editor's file
// choice) and 101/201 "Select File for Conversion" (the import commands).
//
// OK with a mask (a name with * or ?) or a directory lists that directory
// with that mask and keeps the dialog open; OK with the name of an existing
// file ends the dialog with its full path.  Help shows "Call WinHelp here".
// The dialog lists directories of its own and never changes the program's
// current directory (the program keeps its working files there); the next
// dialog starts where the last one picked a file.
#pragma once

#include <QString>
#include <optional>

#include "platform/ui/dialog.h"
#include "resources/core/files_dialogs.h"

namespace elvano::files::ui {

// The templates are resources::filesDialog() and resources::conversionDialog().
constexpr int IdFileName = resources::FileDlgName;
constexpr int IdDirectory = resources::FileDlgPath;
constexpr int IdFileList = resources::FileDlgFiles;
constexpr int IdDirectoryList = resources::FileDlgDirectories;

// Whether a file name matches a mask in the manner of the program's masks:
// "*" and "?" as wildcards; a mask with a dot matches name and extension
// separately, so "*." matches the names without an extension and "*.*"
// every name.  Letter case is ignored.
bool matchesMask(const QString& fileName, const QString& mask);

class ProgramFileDialog : public platform::ui::Dialog {
public:
    // directory empty: where the last dialog picked a file, else the current
    // directory of the program.
    ProgramFileDialog(QWidget* parent, const platform::DialogTemplate& tmpl, int languageOffset, QString mask,
                      QString directory = QString());

    // The chosen file (absolute), once the dialog ended with OK.
    QString path() const { return path_; }
    QString directory() const { return directory_; }
    QString mask() const { return mask_; }

    // The directory the next dialog starts in.
    static QString startDirectory();
    static void setStartDirectory(const QString& directory);

protected:
    void setupWindow() override;
    bool canClose() override;
    void onCommand(int id) override;
    void onNotify(int id, platform::ui::Notify code) override;

private:
    void fillLists();
    void enterDirectory(const QString& directory);
    QString resolve(const QString& name) const;

    QString mask_;
    QString directory_;
    QString path_;
};

// Runs the dialog modally; the chosen path, or nothing on Cancel.
std::optional<QString> chooseProgramFile(QWidget* owner, const platform::DialogTemplate& tmpl, const QString& mask);

}  // namespace elvano::files::ui
