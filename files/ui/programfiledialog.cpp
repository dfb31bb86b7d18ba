/*
 * Lists one directory under a mask and turns what is typed or clicked into either a fresh listing
 * or the full path of one existing file. A single click in either list fills the name field; OK,
 * or a double click on a file, then goes through canClose(), which relists, refuses with a beep or
 * accepts. Each relisting redraws from directory_ and mask_, so both must be set before
 * fillLists() runs. The start directory is one static value shared by all dialogs of the process.
 */
#include "files/ui/programfiledialog.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/core/language.h"
#include "platform/ui/services.h"

namespace elvano::files::ui {

using namespace elvano::platform;

using namespace elvano::platform::ui;

namespace {

QString& rememberedDirectory()
{
    static QString dir;
    return dir;
}

bool hasWildcards(const QString& s) { return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?')); }

// Translates one half of a mask into an expression. Other characters are escaped, so a "+" or "("
// in a name stands for itself, and the pattern is anchored, so "qzm" does not accept "qzmx". An
// empty part matches just the empty string.
QRegularExpression globPart(const QString& part)
{
    QString re;
    for (const QChar c : part) {
        if (c == QLatin1Char('*'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re), QRegularExpression::CaseInsensitiveOption);
}

}  // namespace

bool matchesMask(const QString& fileName, const QString& mask)
{
    const int dot = mask.lastIndexOf(QLatin1Char('.'));
    // Without a dot the mask is held against the whole name, so "*" accepts "a.b" too.
    if (dot < 0) return globPart(mask).match(fileName).hasMatch();
    const QString maskName = mask.left(dot), maskExt = mask.mid(dot + 1);
    const int fdot = fileName.lastIndexOf(QLatin1Char('.'));
    // The split is at the last dot: "run.1.qzm" gives "run.1" and "qzm". A name without a dot gets
    // an empty extension, which is why "*.*" accepts "a".
    const QString name = fdot < 0 ? fileName : fileName.left(fdot);
    const QString ext = fdot < 0 ? QString() : fileName.mid(fdot + 1);
    return globPart(maskName).match(name).hasMatch() && globPart(maskExt).match(ext).hasMatch();
}

QString ProgramFileDialog::startDirectory()
{
    const QString& d = rememberedDirectory();
    // The remembered directory may have been removed since, so it is checked at each use.
    return d.isEmpty() || !QFileInfo(d).isDir() ? QDir::currentPath() : d;
}

void ProgramFileDialog::setStartDirectory(const QString& directory) { rememberedDirectory() = directory; }

ProgramFileDialog::ProgramFileDialog(QWidget* parent, const DialogTemplate& tmpl, int languageOffset, QString mask,
                                     QString directory)
    : Dialog(parent, tmpl, languageOffset),
      mask_(std::move(mask)),
      directory_(QDir::cleanPath(directory.isEmpty() ? startDirectory() : directory))
{
}

void ProgramFileDialog::setupWindow()
{
    setText(IdFileName, mask_);
    fillLists();
}

void ProgramFileDialog::fillLists()
{
    setText(IdDirectory, QDir::toNativeSeparators(directory_));
    clearItems(IdFileList);
    clearItems(IdDirectoryList);
    const QDir dir(directory_);
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files)
        if (matchesMask(f.fileName(), mask_)) addItem(IdFileList, f.fileName());
    // A root has no parent to offer. Elsewhere "[..]" is added by hand, because the listing below
    // leaves out the dot entries.
    if (!dir.isRoot()) addItem(IdDirectoryList, QStringLiteral("[..]"));
    const QFileInfoList dirs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& d : dirs) addItem(IdDirectoryList, QLatin1Char('[') + d.fileName() + QLatin1Char(']'));
}

void ProgramFileDialog::enterDirectory(const QString& directory)
{
    // Cleaning folds "/data/sub/.." into "/data"; this is how "[..]" goes up a level.
    directory_ = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
    setText(IdFileName, mask_);
    fillLists();
}

QString ProgramFileDialog::resolve(const QString& name) const
{
    // A relative name counts from the listed directory, not from the program's current one.
    const QString n = QDir::fromNativeSeparators(name);
    return QDir::cleanPath(QDir::isAbsolutePath(n) ? n : directory_ + QLatin1Char('/') + n);
}

bool ProgramFileDialog::canClose()
{
    const QString entry = text(IdFileName).trimmed();
    if (entry.isEmpty()) {
        beep();
        return false;
    }
    if (hasWildcards(entry)) {
        // A mask, perhaps with a directory in front: list it.
        const QString e = QDir::fromNativeSeparators(entry);
        const int slash = e.lastIndexOf(QLatin1Char('/'));
        const QString dirPart = slash < 0 ? QString() : e.left(slash + 1);
        const QString maskPart = e.mid(slash + 1);
        const QString dir = dirPart.isEmpty() ? directory_ : resolve(dirPart);
        if (hasWildcards(dirPart) || maskPart.isEmpty() || !QFileInfo(dir).isDir()) {
            beep();
            return false;
        }
        // Set first, since enterDirectory() writes mask_ into the name field and lists with it. A
        // refused entry leaves the old mask in place.
        mask_ = maskPart;
        enterDirectory(dir);
        return false;
    }
    const QString full = resolve(entry);
    const QFileInfo info(full);
    if (info.isDir()) {
        enterDirectory(full);
        return false;
    }
    if (!info.isFile()) {
        beep();
        return false;
    }
    // Set just for an accepted file, so path_ stays empty after browsing and Cancel, and the start
    // directory stays too.
    path_ = full;
    setStartDirectory(info.absolutePath());
    return true;
}

void ProgramFileDialog::onCommand(int id)
{
    if (id == IDHELP) {
        messageBox(this, QStringLiteral("Call WinHelp here"), QStringLiteral("Help"), mb::IconInformation);
        return;
    }
    Dialog::onCommand(id);
}

void ProgramFileDialog::onNotify(int id, Notify code)
{
    if (id == IdFileList) {
        const QString name = text(IdFileList);
        if (name.isEmpty()) return;
        setText(IdFileName, name);
        if (code == Notify::DoubleClicked) onCommand(IDOK);
    } else if (id == IdDirectoryList) {
        QString item = text(IdDirectoryList);
        // The shortest real item is "[x]"; anything shorter, such as no selection, has no name
        // inside.
        if (item.size() < 3) return;
        item = item.mid(1, item.size() - 2);  // without the brackets
        if (code == Notify::DoubleClicked)
            enterDirectory(resolve(item));
        else
            setText(IdFileName, item + QLatin1Char('/') + mask_);
    }
}

std::optional<QString> chooseProgramFile(QWidget* owner, const DialogTemplate& tmpl, const QString& mask)
{
    ProgramFileDialog d(owner, tmpl, languageOffset(), mask);
    if (execDialog(d) != IDOK || d.path().isEmpty()) return std::nullopt;
    return d.path();
}

}  // namespace elvano::files::ui
