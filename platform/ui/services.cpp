/*
 * Implements the service interfaces with Qt and offers the shortcuts the program calls. services()
 * holds a table of pointers, filled on first use, and messageBox, fileDialog, execDialog and beep
 * look their entry up on each call, so a replaced entry takes effect at once. The implementations
 * are stateless objects with static lifetime that the table points to but does not own.
 */
#include "platform/ui/services.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTreeView>

#include "platform/core/language.h"
#include "platform/core/resources.h"
#include "platform/ui/dialog.h"
#include "platform/ui/helpviewer.h"

namespace elvano::platform::ui {

namespace {

class QtMessages : public MessageBoxService {
public:
    int show(QWidget* owner, const QString& text, const QString& caption, int flags) override
    {
        QMessageBox box(owner);
        box.setText(text);
        box.setWindowTitle(caption);
        // The two nibbles are decoded separately: flags 52 (0x34) give 0x30 = 48, IconExclamation,
        // here and 4, YesNo, in the button switch below.
        switch (flags & 0xF0) {
        case mb::IconStop: box.setIcon(QMessageBox::Critical); break;
        case mb::IconQuestion: box.setIcon(QMessageBox::Question); break;
        case mb::IconExclamation: box.setIcon(QMessageBox::Warning); break;
        case mb::IconInformation: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        struct B {
            QMessageBox::StandardButton b;
            int id;
        };
        // One list serves both directions: it builds the button set and later maps the pressed Qt
        // button back to the id the caller expects.
        std::vector<B> buttons;
        switch (flags & 0x0F) {
        case mb::OkCancel: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
        case mb::AbortRetryIgnore:
            buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
            break;
        case mb::YesNoCancel:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case mb::YesNo: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        case mb::RetryCancel: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
        default: buttons = {{QMessageBox::Ok, IDOK}}; break;
        }
        QMessageBox::StandardButtons all;
        for (const auto& b : buttons) all |= b.b;
        box.setStandardButtons(all);
        // The texts can be changed only now, because setStandardButtons creates the buttons.
        // button() returns null for a button this box does not have, so one table covers all the
        // sets.
        if (languageOffset() == German) {
            const std::pair<QMessageBox::StandardButton, const char*> de[] = {{QMessageBox::Cancel, "Abbrechen"},
                                                                              {QMessageBox::Yes, "Ja"},
                                                                              {QMessageBox::No, "Nein"},
                                                                              {QMessageBox::Abort, "Abbrechen"},
                                                                              {QMessageBox::Retry, "Wiederholen"},
                                                                              {QMessageBox::Ignore, "Ignorieren"}};
            for (const auto& [sb, t] : de)
                if (auto* b = box.button(sb)) b->setText(QString::fromUtf8(t));
        }
        const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
        // An answer that matches no listed button falls through to the default for the box: IDOK
        // for a plain OK box, IDNO for YesNo, otherwise IDCANCEL.
        for (const auto& b : buttons)
            if (b.b == answer) return b.id;
        // Closed with Escape or the close box.
        return (flags & 0x0F) == mb::Ok ? IDOK : ((flags & 0x0F) == mb::YesNo ? IDNO : IDCANCEL);
    }
};

QString filterString(const std::vector<FileFilter>& filters)
{
    QStringList parts;
    for (const auto& f : filters) {
        QString pattern = f.pattern;
        // Qt separates the patterns of one filter by spaces: the name "Distributions" with
        // "*.qzm;*.pex" becomes "Distributions (*.qzm *.pex)".
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Both arguments go into one arg() call, so a "%2" inside the name is not taken for a
        // placeholder.
        parts << QStringLiteral("%1 (%2)").arg(f.name, pattern);
    }
    return parts.join(QStringLiteral(";;"));
}

}  // namespace

QFont fontChooserPreset(const QFont& font)
{
    QFont shown = font;
    const QFontInfo used(font);
    // QFontInfo reports the family the font system really resolved to, which differs from
    // font.family() when the requested face is not installed.
    shown.setFamily(used.family());
    // A style name left over from the requested face could override the weight and slant when the
    // substitute is matched.
    shown.setStyleName(QString());
    // pixelSize() is -1 for a font set in points; in that case the point size copied with the font
    // stays in force.
    if (font.pixelSize() > 0) shown.setPixelSize(font.pixelSize());
    return shown;
}

namespace {

class QtFiles : public FileDialogService {
public:
    std::optional<FileDialogResult> run(const FileDialogRequest& r) override
    {
        QFileDialog dlg(r.owner, r.title, r.directory.isEmpty() ? QDir::currentPath() : r.directory);
        const QString filters = filterString(r.filters);
        dlg.setNameFilters(filters.split(QStringLiteral(";;")));
        // Case-insensitive patterns: "*.qzc" also shows "RUN.QZC".
        dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);
        // The names are read back from the dialog because selectedNameFilter() is compared with
        // them after it closes.
        const QStringList names = dlg.nameFilters();
        // The request counts filters from 1 and the list from 0. An index outside the list, such
        // as 4 with three filters, leaves the dialog's own preselection.
        if (r.filterIndex >= 1 && r.filterIndex <= names.size()) dlg.selectNameFilter(names[r.filterIndex - 1]);
        if (!r.defaultExtension.isEmpty()) dlg.setDefaultSuffix(r.defaultExtension.toLower());
        if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
        if (r.mode == FileDialogRequest::Save) {
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            dlg.setFileMode(QFileDialog::AnyFile);
            // The Qt option is the negation of the request: it switches the overwrite question
            // off.
            dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.overwritePrompt);
        } else {
            dlg.setAcceptMode(QFileDialog::AcceptOpen);
            dlg.setFileMode(r.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        }
        // Qt's own dialog opens at a size that cuts the size and date
        // columns short; give it room for them.
        dlg.resize(dlg.sizeHint().expandedTo(QSize(820, 500)));
        for (QTreeView* view : dlg.findChildren<QTreeView*>())
            view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // An accepted dialog without a selection counts as cancelled, which also guarantees that
        // first() below has an element.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
        FileDialogResult res;
        res.path = QFileInfo(dlg.selectedFiles().first()).absoluteFilePath();
        // indexOf gives -1 for a filter that is not in the list; that becomes 0 and is raised to
        // 1, so the result stays a valid 1-based index. The third filter gives 2 + 1 = 3.
        res.filterIndex = int(names.indexOf(dlg.selectedNameFilter())) + 1;
        if (res.filterIndex < 1) res.filterIndex = 1;
        return res;
    }
};

class QtChoosers : public ChooserService {
public:
    std::optional<QColor> chooseColor(QWidget* owner, const QColor& initial, std::vector<QColor>& custom) override
    {
        // Qt keeps the custom colours per process, not per dialog, so the caller's are loaded
        // before each run. The smaller of the two counts limits the loop, and slots beyond the
        // caller's list keep their colours.
        for (int i = 0; i < QColorDialog::customCount() && i < int(custom.size()); ++i)
            QColorDialog::setCustomColor(i, custom[std::size_t(i)]);
        const QColor c = QColorDialog::getColor(initial, owner);
        // The colours are copied back before the cancel check, so the caller also keeps custom
        // colours defined in a dialog that was then cancelled.
        custom.resize(std::size_t(QColorDialog::customCount()));
        for (int i = 0; i < QColorDialog::customCount(); ++i) custom[std::size_t(i)] = QColorDialog::customColor(i);
        // getColor returns an invalid colour when the user cancels.
        if (!c.isValid()) return std::nullopt;
        return c;
    }
    std::optional<QFont> chooseFont(QWidget* owner, const QFont& initial) override
    {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, fontChooserPreset(initial), owner);
        if (!ok) return std::nullopt;
        return f;
    }
};

class QtDialogs : public DialogService {
public:
    int exec(Dialog& d) override
    {
        d.prepare();
        if (d.ended()) return d.endCode();  // setupWindow may end the dialog at once
        return d.exec();
    }
};

class QtLauncher : public LauncherService {
public:
    bool start(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
};

class QtSound : public SoundService {
public:
    void beep() override { QApplication::beep(); }
};

QtMessages g_messages;
QtFiles g_files;
QtChoosers g_choosers;
QtDialogs g_dialogs;
QtLauncher g_launcher;
QtSound g_sound;

Services productionServices()
{
    Services s;
    s.messages = &g_messages;
    s.files = &g_files;
    s.choosers = &g_choosers;
    s.dialogs = &g_dialogs;
    s.launcher = &g_launcher;
    // builtinHelp() creates its object on the first call, so this does not depend on the order in
    // which globals of different source files are initialised.
    s.help = &builtinHelp();
    s.sound = &g_sound;
    return s;
}

}  // namespace

Services& services()
{
    static Services s = productionServices();
    return s;
}

// Assigns into the existing table, so references obtained from services() earlier stay valid and
// see the production entries again.
void resetServices() { services() = productionServices(); }

int messageBox(QWidget* owner, const QString& text, const QString& caption, int flags)
{
    return services().messages->show(owner, text, caption, flags);
}

std::optional<FileDialogResult> fileDialog(const FileDialogRequest& request) { return services().files->run(request); }

int execDialog(Dialog& d) { return services().dialogs->exec(d); }

void beep() { services().sound->beep(); }

QStringList textEditorCommand()
{
    QSettings settings;
    // A setting stored as a plain string arrives as a list with one element, so both a bare
    // program name and a list of program and arguments work.
    const QStringList configured = settings.value(QStringLiteral("textEditor")).toStringList();
    if (!configured.isEmpty() && !configured.first().isEmpty()) return configured;
    // A graphical editor found on this system, else the desktop's opener.
    // (xdg-open comes last: it may hand a text file to a terminal editor.)
    for (const char* candidate : {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "xed", "pluma",
                                  "featherpad", "l3afpad", "leafpad", "xdg-open"}) {
        // findExecutable searches the PATH and returns a full path, or an empty string when the
        // program is missing; the first hit wins.
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(candidate));
        if (!path.isEmpty()) return {path};
    }
    return {};
}

bool startTextEditor(QWidget* owner, const QString& file)
{
    QStringList cmd = textEditorCommand();
    bool started = false;
    if (!cmd.isEmpty()) {
        // The configured arguments stay in front of the file: {"kate", "-n"} with a.txt starts
        // kate with {"-n", "a.txt"}.
        const QString program = cmd.takeFirst();
        if (!file.isEmpty()) cmd << file;
        // xdg-open needs a file; an empty document cannot be opened with it.
        if (!(file.isEmpty() && QFileInfo(program).fileName() == QLatin1String("xdg-open")))
            started = services().launcher->start(program, cmd);
    }
    // One message covers the three ways to get here: no editor found, xdg-open without a file, and
    // a start that failed.
    if (!started) {
        messageBox(owner,
                   tr2("No text editor could be started. Set the editor command (textEditor) in the ELVANO settings.",
                       "Es konnte kein Texteditor gestartet werden. Legen Sie den Editor (textEditor) in den "
                       "ELVANO-Einstellungen fest."),
                   tr2("Error", "Fehler"), mb::IconExclamation);
    }
    return started;
}

}  // namespace elvano::platform::ui
