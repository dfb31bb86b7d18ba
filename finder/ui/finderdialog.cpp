/*
 * Runs a file search from a dialog, lists the hits and starts the file the user double-clicks. The
 * search runs on the user interface thread inside the Start command, and its keepGoing hook
 * processes pending events, so onCommand and onNotify can be entered again while search() is still
 * on the call stack. They do not break it off directly but set flags, which the hook reads before
 * the search goes on. paths_ holds one path per list row in the same order, and row numbers are
 * used as indexes into it.
 */
#include "finder/ui/finderdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>

#include "finder/core/associations.h"
#include "finder/core/filesearch.h"
#include "platform/ui/services.h"
#include "resources/core/finder_dialogs.h"

namespace elvano::finder::ui {

namespace ids = resources::finder;

namespace {

// Shared by all dialogs of the process. Returned by reference so that setOpener can replace it.
FileFinderDialog::Opener& opener()
{
    static FileFinderDialog::Opener f;
    return f;
}

// An opener that was set decides alone: its empty answer means no program, and the desktop is not
// asked as well. The result holds the program first and then its arguments, without the file,
// which startFile appends.
QStringList openerFor(const QString& file)
{
    if (opener()) return opener()(file);
    if (!hasDesktopAssociation(file)) return {};
    return {desktopOpener()};
}

// Lets pending input through at most this often while a search runs.
constexpr qint64 DispatchIntervalMs = 20;

}  // namespace

FileFinderDialog::FileFinderDialog(QWidget* parent, QString workDir, int languageOffset)
    : platform::ui::Dialog(parent, resources::fileFinderDialog(), languageOffset), workDir_(std::move(workDir))
{
}

FileFinderDialog::~FileFinderDialog() = default;

// An empty function brings back the lookup through the desktop.
void FileFinderDialog::setOpener(Opener f) { opener() = std::move(f); }

void FileFinderDialog::setupWindow()
{
    setCheck(ids::WholeDrive, 1);
    setCheck(ids::ShowInfos, 1);
    setCheck(ids::QuickSearch, 1);
    if (auto* mask = qobject_cast<QLineEdit*>(control(ids::Mask))) mask->setMaxLength(12);
    setText(ids::Mask, QStringLiteral("*.*"));
    setText(ids::Directory, QDir::toNativeSeparators(QDir::currentPath()));
    setText(ids::Status, QString());
}

// The whole drive is the fallback when neither of the other two is checked, so its own state is
// not read. The result ends in exactly one added slash where needed: "/data" becomes "/data/",
// while the root stays "/".
QString FileFinderDialog::startPath() const
{
    QString p;
    if (checkState(ids::WorkDirectory) == 1)
        p = QDir(workDir_).absolutePath();
    else if (checkState(ids::CurrentPath) == 1)
        p = QDir::currentPath();
    else
        p = QDir::rootPath();
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

void FileFinderDialog::onCommand(int id)
{
    if (id == ids::Start) {
        // While a search runs the button reads "Stop" and ends it.
        if (searching_)
            stopSearch_ = true;
        else
            search();
    } else if (id == ids::End) {
        askToEnd();
    }
}

void FileFinderDialog::onNotify(int id, platform::ui::Notify code)
{
    if (id != ids::Results || code != platform::ui::Notify::DoubleClicked) return;
    const int index = currentIndex(ids::Results);
    // No selection gives no valid index. The check also keeps a row without a matching path from
    // being used.
    if (index < 0 || index >= static_cast<int>(paths_.size())) return;
    copyToClipboard(index);
    startFile(paths_[static_cast<std::size_t>(index)]);
}

void FileFinderDialog::copyToClipboard(int index) const
{
    if (index < 0 || index >= static_cast<int>(paths_.size())) return;
    if (QClipboard* c = QGuiApplication::clipboard()) c->setText(paths_[static_cast<std::size_t>(index)]);
}

void FileFinderDialog::askToEnd()
{
    // Copied before the question, so the path is in the clipboard even if the user answers No.
    // Without a valid selection the clipboard keeps its content.
    copyToClipboard(currentIndex(ids::Results));
    if (platform::ui::messageBox(this, QStringLiteral("\n\r Exit File Finder ?"), QStringLiteral("Exit File Finder"),
                                 platform::ui::mb::IconQuestion | platform::ui::mb::YesNo) != platform::IDYES)
        return;
    // A search still running ends at its next entry.
    stop_ = true;
    endDialog(ids::End);
}

// Returns only when the search has ended, in one of three ways: the dialog was closed, which shows
// no result; the Stop button was used, which reports the count so far; or the tree was walked to
// the end.
void FileFinderDialog::search()
{
    searching_ = true;
    // Two flags, because the endings differ: stop_ means the dialog is closing, stopSearch_ that
    // only this search ends. Both have to be cleared, or an earlier stop would end the new search
    // at once.
    stop_ = false;
    stopSearch_ = false;
    const bool de = language() == platform::German;
    const QString startLabel = text(ids::Start);
    // The search of a whole drive takes long: the button stops it, and the
    // status line shows where it is.
    setText(ids::Start, de ? QStringLiteral("Anhalten") : QStringLiteral("Stop"));
    setText(ids::Status, QString());
    setCursor(Qt::WaitCursor);

    // Mask and boxes are read once here. The user can change them while the search lets input
    // through, and that must not affect the running search or its messages.
    const QString mask = text(ids::Mask).left(79);
    clearItems(ids::Results);
    // Cleared together with the list, with no events processed in between, so rows and paths stay
    // in step.
    paths_.clear();
    found_ = 0;
    setText(ids::Directory, QDir::toNativeSeparators(QDir::currentPath()));
    quick_ = checkState(ids::QuickSearch) == 1;
    infos_ = checkState(ids::ShowInfos) == 1;

    QElapsedTimer sinceDispatch;
    bool dispatched = false;
    long folders = 0;
    QString where;
    SearchHooks hooks;
    // Only notes the folder; the text is drawn by keepGoing at its slower pace, so many small
    // folders do not slow the search down.
    hooks.directory = [&](const std::filesystem::path& dir) {
        ++folders;
        where = QFile::decodeName(QByteArray::fromStdString(dir.string()));
    };
    hooks.keepGoing = [&] {
        // A quick search lets input through less often.
        const qint64 every = quick_ ? 5 * DispatchIntervalMs : DispatchIntervalMs;
        // The first call always gets through, as the timer has no valid start time yet. After
        // that, updates are at least 100 ms apart in a quick search and 20 ms otherwise.
        if (!dispatched || sinceDispatch.elapsed() >= every) {
            // The path is filled in last, because arg() replaces the lowest marker left and a
            // folder name containing "%1" would otherwise be taken for one.
            setText(ids::Status, (de ? QStringLiteral("%1 Ordner, %2 Dateien gefunden: %3")
                                     : QStringLiteral("%1 folders, %2 files found: %3"))
                                     .arg(folders)
                                     .arg(found_)
                                     .arg(QDir::toNativeSeparators(where)));
            // Keeps the dialog responsive: End and Stop end the search.
            QCoreApplication::processEvents();
            dispatched = true;
            // Started after the events are handled, so the time they took does not count towards
            // the interval.
            sinceDispatch.start();
        }
        // Read after the events, so a click handled just now already ends the search at this call.
        // ended() covers a dialog that was closed without askToEnd.
        return !stop_ && !stopSearch_ && !ended();
    };
    hooks.found = [&](const FoundFile& f) {
        ++found_;
        // The path is stored before its row is added, so a visible row has its path.
        paths_.push_back(QFile::decodeName(QByteArray::fromStdString(f.path.string())));
        addItem(ids::Results, QFile::decodeName(QByteArray::fromStdString(listLine(f, infos_))));
    };
    const SearchEnd end = searchFiles(QFile::encodeName(startPath()).toStdString(), mask.toStdString(), hooks);
    searching_ = false;
    // Closing takes precedence if both flags are set. No message is shown and the controls are
    // left as they are, since the dialog is going away.
    if (end == SearchEnd::Stopped && (stop_ || ended())) {  // the dialog was closed
        unsetCursor();
        return;
    }
    // Restores the saved label instead of a fixed text, so it fits the language of the dialog.
    setText(ids::Start, startLabel);
    if (end == SearchEnd::Stopped) {
        // Stopped by the user: the files found so far stay listed.
        platform::ui::messageBox(this,
                                 (de ? QStringLiteral("Suche angehalten. Bis dahin %1 %2-Dateien gefunden.")
                                     : QStringLiteral("Search stopped. %1 %2 files found so far."))
                                     .arg(found_)
                                     .arg(mask),
                                 de ? QStringLiteral("Suche angehalten") : QStringLiteral("Search stopped"),
                                 platform::ui::mb::IconInformation);
        // Reset only after the message above has used it.
        found_ = 0;
        unsetCursor();
        setText(ids::Status, QString());
        enableControl(ids::Start, true);
        return;
    }

    if (found_ > 0) {
        platform::ui::messageBox(this, QStringLiteral("Ready. %1 %2 files found").arg(found_).arg(mask),
                                 QStringLiteral("Search Successful"), platform::ui::mb::IconInformation);
        found_ = 0;
    } else {
        platform::ui::messageBox(this, QStringLiteral("No Files of Type %1 found").arg(mask), QStringLiteral("Result"),
                                 platform::ui::mb::IconInformation);
    }
    unsetCursor();
    setText(ids::Status, QString());
    enableControl(ids::Start, true);
}

// Tries three ways in turn: run the file itself, hand it to the program for its type, or offer the
// text editor. The question appears only when no program is known, not when a start fails.
void FileFinderDialog::startFile(const QString& path)
{
    platform::ui::LauncherService& launcher = *platform::ui::services().launcher;
    // Programs are started with an argument list, never through a shell; a
    // failed start shows nothing.
    if (startKindOf(QFile::encodeName(path).toStdString()) == StartKind::Program) {
        launcher.start(path, {});
        return;
    }
    QStringList command = openerFor(path);
    if (!command.isEmpty()) {
        // The rest of the list goes before the file: {"viewer", "-n"} starts viewer with the
        // arguments -n and the path.
        const QString program = command.takeFirst();
        launcher.start(program, command << path);
        return;
    }
    if (platform::ui::messageBox(this, QStringLiteral("No corresponding Program found.\n\rStart Notepad for Editing ?"),
                                 QStringLiteral("Execution Error"),
                                 platform::ui::mb::IconQuestion | platform::ui::mb::YesNo) == platform::IDYES)
        platform::ui::startTextEditor(this, path);
}

void runFileFinder(QWidget* owner, const QString& workDir, int languageOffset)
{
    // A search started in the dialog runs inside execDialog, so it has returned before dlg is
    // destroyed.
    FileFinderDialog dlg(owner, workDir, languageOffset);
    platform::ui::execDialog(dlg);
}

}  // namespace elvano::finder::ui
