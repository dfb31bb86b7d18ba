// The file finder "Find File" (dialog 132, German 232): searches the whole
// file system, the ELVANO working directory or the current directory with
// all subdirectories for files matching a mask, lists them, puts the chosen
// path on the clipboard and starts the chosen file.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/ui/dialog.h"

namespace elvano::finder::ui {

class FileFinderDialog : public platform::ui::Dialog {
    Q_OBJECT
public:
    // workDir is the program's working directory ("Windows Directory").
    FileFinderDialog(QWidget* parent, QString workDir, int languageOffset);
    ~FileFinderDialog() override;

    // The program that opens a file through the desktop's association for
    // its type, with the arguments that go before the file; empty when no
    // program is associated.  Tests replace it; an empty function restores
    // the desktop's rules.
    using Opener = std::function<QStringList(const QString& file)>;
    static void setOpener(Opener opener);

    // The folder the next Start searches, ending in "/".
    QString startPath() const;
    bool searching() const { return searching_; }
    // Full path of each line of the result list.
    const std::vector<QString>& foundPaths() const { return paths_; }

protected:
    void setupWindow() override;
    void onCommand(int id) override;
    void onNotify(int id, platform::ui::Notify code) override;

private:
    void search();
    void startFile(const QString& path);
    void copyToClipboard(int index) const;
    void askToEnd();

    QString workDir_;
    std::vector<QString> paths_;
    int found_ = 0;
    bool quick_ = true;
    bool infos_ = true;
    bool searching_ = false;
    bool stop_ = false;
    bool stopSearch_ = false;  // Start pressed again while searching: "Stop"
};

// Runs the file finder modally (the frame's Find command).
void runFileFinder(QWidget* owner, const QString& workDir, int languageOffset);

}  // namespace elvano::finder::ui
