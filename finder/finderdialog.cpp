/*
 * Runs the file finder's dialog: it reads the options, fills the result list from searchFiles and
 * starts the file that is double-clicked. The search runs inside the Start command on the GUI
 * thread and, unless quick search is on, processes pending events from its keepGoing hook.
 * Commands can therefore arrive in the middle of search(), which searching_ and stop_ account for.
 * Row i of the result list belongs to paths_[i], so the two must be cleared and filled together.
 */
#include "finderdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>

#include "associations.h"
#include "filesearch.h"
#include "finder_dialogs.h"
#include "services.h"

namespace finder {

namespace ids = res::finder;

namespace {

// One opener is shared by all dialogs; while it is empty, openerFor asks the desktop instead.
FileFinderDialog::Opener& opener()
{
    static FileFinderDialog::Opener f;
    return f;
}

// Returns the program followed by its arguments, without the file, which startFile appends. An
// empty list means that nothing can open the file.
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
    : platform::Dialog(parent, res::fileFinderDialog(), languageOffset), workDir_(std::move(workDir))
{
}

FileFinderDialog::~FileFinderDialog() = default;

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

// The work directory is tested first, then the current path; the whole drive is simply what
// remains. The slash is added only when missing, so the root stays "/".
QString FileFinderDialog::startPath() const
{
    QString p;
    if (checkState(ids::WorkDirectory) == 1) p = QDir(workDir_).absolutePath();
    else if (checkState(ids::CurrentPath) == 1) p = QDir::currentPath();
    else p = QDir::rootPath();
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

void FileFinderDialog::onCommand(int id)
{
    if (id == ids::Start) {
        // Events processed during a search could deliver Start again; a nested search would clear
        // the list being filled.
        if (!searching_) search();
    } else if (id == ids::End) {
        askToEnd();
    }
}

void FileFinderDialog::onNotify(int id, platform::Notify code)
{
    if (id != ids::Results || code != platform::Notify::DoubleClicked) return;
    const int index = currentIndex(ids::Results);
    // No selection gives a negative index, which must not reach paths_.
    if (index < 0 || index >= static_cast<int>(paths_.size())) return;
    copyToClipboard(index);
    startFile(paths_[static_cast<std::size_t>(index)]);
}

// Copies the bare path, not the row's text, which may begin with size, date and attributes.
void FileFinderDialog::copyToClipboard(int index) const
{
    if (index < 0 || index >= static_cast<int>(paths_.size())) return;
    if (QClipboard* c = QGuiApplication::clipboard()) c->setText(paths_[static_cast<std::size_t>(index)]);
}

void FileFinderDialog::askToEnd()
{
    // Happens before the question, so the clipboard holds the selected path even when the answer
    // is No.
    copyToClipboard(currentIndex(ids::Results));
    if (platform::messageBox(this, QStringLiteral("\n\r Exit File Finder ?"), QStringLiteral("Exit File Finder"),
                             platform::mb::IconQuestion | platform::mb::YesNo) != platform::IDYES)
        return;
    // A search still running ends at its next entry.
    stop_ = true;
    endDialog(ids::End);
}

void FileFinderDialog::search()
{
    searching_ = true;
    stop_ = false;
    enableControl(ids::Start, false);
    setText(ids::Status, QString());
    setCursor(Qt::WaitCursor);

    const QString mask = text(ids::Mask).left(79);
    clearItems(ids::Results);
    paths_.clear();
    found_ = 0;
    setText(ids::Directory, QDir::toNativeSeparators(QDir::currentPath()));
    // Both options are read once, so switching a box during the search cannot mix row formats or
    // change the event handling midway.
    quick_ = checkState(ids::QuickSearch) == 1;
    infos_ = checkState(ids::ShowInfos) == 1;

    QElapsedTimer sinceDispatch;
    bool dispatched = false;
    SearchHooks hooks;
    hooks.keepGoing = [&] {
        // The first call dispatches at once, since the timer has not been started and has no
        // elapsed time yet. After that events are handled at most about 50 times a second (every
        // 20 ms). In a quick search End is not seen until the search is over.
        if (!quick_ && (!dispatched || sinceDispatch.elapsed() >= DispatchIntervalMs)) {
            // Keeps the dialog responsive: End stops the search.
            QCoreApplication::processEvents();
            dispatched = true;
            sinceDispatch.start();
        }
        // Tested after the events, so an End just handled takes effect at this entry. ended() also
        // covers a dialog closed some other way.
        return !stop_ && !ended();
    };
    hooks.found = [&](const FoundFile& f) {
        ++found_;
        // File names are bytes in the file system's encoding; decodeName here and encodeName in
        // startFile must stay a pair for the path to lead back to the file.
        paths_.push_back(QFile::decodeName(QByteArray::fromStdString(f.path.string())));
        addItem(ids::Results, QFile::decodeName(QByteArray::fromStdString(listLine(f, infos_))));
    };
    const SearchEnd end = searchFiles(QFile::encodeName(startPath()).toStdString(), mask.toStdString(), hooks);
    searching_ = false;
    // Returns without a result message and without enabling Start again.
    if (end == SearchEnd::Stopped) {  // the dialog was closed
        unsetCursor();
        return;
    }

    if (found_ > 0) {
        platform::messageBox(this, QStringLiteral("Ready. %1 %2 files found").arg(found_).arg(mask),
                             QStringLiteral("Search Successful"), platform::mb::IconInformation);
        found_ = 0;
    } else {
        platform::messageBox(this, QStringLiteral("No Files of Type %1 found").arg(mask), QStringLiteral("Result"),
                             platform::mb::IconInformation);
    }
    unsetCursor();
    setText(ids::Status, QString());
    // Start is enabled only after the message has been answered, so no new search can begin behind
    // it.
    enableControl(ids::Start, true);
}

void FileFinderDialog::startFile(const QString& path)
{
    platform::LauncherService& launcher = *platform::services().launcher;
    // Programs are started with an argument list, never through a shell; a
    // failed start shows nothing.
    if (startKindOf(QFile::encodeName(path).toStdString()) == StartKind::Program) {
        launcher.start(path, {});
        return;
    }
    QStringList command = openerFor(path);
    if (!command.isEmpty()) {
        const QString program = command.takeFirst();
        // The path goes last as a single argument, so blanks in it do not split it.
        launcher.start(program, command << path);
        return;
    }
    // Reached only for a file that is not executable and for which openerFor found nothing.
    if (platform::messageBox(this, QStringLiteral("No corresponding Program found.\n\rStart Notepad for Editing ?"),
                             QStringLiteral("Execution Error"),
                             platform::mb::IconQuestion | platform::mb::YesNo) == platform::IDYES)
        platform::startTextEditor(this, path);
}

void runFileFinder(QWidget* owner, const QString& workDir, int languageOffset)
{
    FileFinderDialog dlg(owner, workDir, languageOffset);
    platform::execDialog(dlg);
}

}  // namespace finder
