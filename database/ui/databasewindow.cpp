/*
 * Shows one record of an open table in an MDI child window, between a status line and a bar of
 * twelve buttons, and provides its dialogs and the loading of a table. Commands run the handlers
 * set up in installCommands(); those that move off the record first pass leaveRecord(), then act
 * on the session and call refresh(). The session owns the table and the current record, while
 * shown_ keeps the texts as last displayed, so that edits can be told from stored data. The
 * dialogs read from the session, and FindDialog also writes its input back there.
 */
#include "database/ui/databasewindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QResizeEvent>

#include "database/ui/recordview.h"
#include "platform/core/messages.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/core/commandregister.h"
#include "resources/core/database_dialogs.h"

using elvano::resources::Command;

namespace elvano::database::ui {

namespace {

constexpr QRgb LightGrey = qRgb(192, 192, 192);

// "Icon2": a table drum with three record lines.
QIcon databaseIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(255, 255, 160));
    p.drawRect(QRectF(5, 7, 22, 19));
    p.drawEllipse(QRectF(5, 3, 22, 8));
    // Angles count in sixteenths of a degree: from 180 degrees over another 180 gives the lower
    // half of the ellipse, the bottom rim of the drum.
    p.drawArc(QRectF(5, 22, 22, 8), 180 * 16, 180 * 16);
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    for (int y : {14, 18, 22}) p.drawLine(QPointF(9, y), QPointF(23, y));
    p.end();
    return QIcon(pm);
}

void setBackground(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(LightGrey));
    w->setPalette(pal);
    // Without this a child widget would not paint the palette colour set above.
    w->setAutoFillBackground(true);
}

std::vector<FieldLayout> fieldLayout(database::DbfTable& t)
{
    std::vector<FieldLayout> r;
    // The table numbers its fields from 1, the layout from 0: field 1 becomes element 0.
    for (int i = 1; i <= t.FieldCount(); ++i) r.push_back({fromAnsi(t.FieldName(i)), t.FieldType(i), t.FieldLength(i)});
    return r;
}

}  // namespace

// ---- button bar -----------------------------------------------------------

DatabaseButtonBar::DatabaseButtonBar(DatabaseWindow* window, int languageOffset) : QWidget(window)
{
    // Relies on the command numbers from Append to FindRecord being consecutive, and on there
    // being twelve of them, as resizeEvent() places twelve buttons.
    for (int id = resources::number(Command::Append); id <= resources::number(Command::FindRecord); ++id) {
        auto* b = new QPushButton(DatabaseSession::buttonLabel(id, languageOffset), this);
        b->setObjectName(QStringLiteral("c%1").arg(id));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, window, [window, id] {
            // Takes the focus away from the button before the command runs; focusInEvent() then
            // hands it to the current field.
            window->setFocus(Qt::MouseFocusReason);
            window->route(id);
        });
        buttons_.push_back(b);
    }
}

void DatabaseButtonBar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The pixels left over by the division become a gap between the third and fourth column. A
    // width of 640 gives buttons of 106 and a rest of 4: the columns start at 0, 106, 212, 322,
    // 428 and 534, and the last one ends exactly at 640.
    const int w = width() / 6;
    const int rest = width() % 6;
    for (int k = 0; k < 12; ++k) {
        const int col = k % 6;
        const int x = col * w + (col >= 3 ? rest : 0);
        buttons_[std::size_t(k)]->setGeometry(x, (k / 6) * ButtonHeight, w, ButtonHeight);
    }
}

// ---- window ---------------------------------------------------------------

DatabaseWindow::DatabaseWindow(platform::ui::FrameWindow* frame, std::unique_ptr<database::DbfTable> table,
                               int languageOffset)
    : platform::ui::MdiChild(frame), session_(std::move(table), languageOffset)
{
    setObjectName(QStringLiteral("Database Window"));
    // The path as it is on disk (the table's FileName() is upper case).
    setWindowTitle(QString::fromStdString(session_.table().Path()));
    setWindowIcon(databaseIcon());
    setBackground(this);
    // The status line, the view and the bar must all exist before refresh() below, which writes to
    // each of them.
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("c%1").arg(StatusId));
    view_ = new RecordView(this, this, fieldLayout(session_.table()));
    bar_ = new DatabaseButtonBar(this, session_.language());
    installCommands();
    resize(640, 400);
    refresh();
    // The focus coming into the window from elsewhere counts as the window
    // getting the focus, as an edit inside it takes the focus at once.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Acts only when the focus crosses the window's border: moving from one field to the next
        // has an old widget inside and is ignored, while a null old widget counts as outside. The
        // window itself is not its own ancestor; that case is handled by focusInEvent().
        if (now && isAncestorOf(now) && !(old && (old == this || isAncestorOf(old)))) applyMenuRules();
    });
}

DatabaseWindow::~DatabaseWindow() { session_.table().Close(); }

// A read-only table offers all but RecordEditing.
unsigned DatabaseWindow::tableOffers(bool readOnly)
{
    unsigned offers = resources::need::Records | resources::need::Clipboard | resources::need::DatabaseOpen;
    if (!readOnly) offers |= resources::need::RecordEditing;
    return offers;
}

// Once closeEvent() has set closed_, the window offers nothing, even though the object still
// exists.
unsigned DatabaseWindow::commandOffers() const { return closed_ ? 0u : tableOffers(session_.table().IsReadOnly()); }

unsigned DatabaseWindow::standingOffers() const { return closed_ ? 0 : resources::need::DatabaseOpen; }

// Registers a command that leaves the current record. The action is skipped when leaveRecord()
// returns false: after a cancel, a failed save or a refused field. It is moved into the handler
// because it has to outlive this call.
void DatabaseWindow::leavingCommand(platform::ui::CommandId id, std::function<void()> action)
{
    onCommand(id, [this, action = std::move(action)] {
        if (leaveRecord()) action();
    });
}

void DatabaseWindow::installCommands()
{
    leavingCommand(Command::Append, [this] {
        session_.append();
        refresh();
    });
    leavingCommand(Command::Insert, [this] {
        session_.insert();
        refresh();
    });
    leavingCommand(Command::DeleteRecord, [this] {
        // The session is given the button's present text, which refresh() last set from
        // deleteLabel().
        session_.deleteOrRecall(bar_->button(resources::number(Command::DeleteRecord))->text());
        refresh();
    });
    leavingCommand(Command::Pack, [this] { packTable(); });
    // Registered without leaveRecord(), which would ask whether to save the very change this
    // command is to write.
    onCommand(Command::SaveDatabase, [this] { saveRecord(); });
    onCommand(Command::Structure, [this] {
        // Showing the structure keeps what was typed.
        const std::vector<QString> typed = view_->texts();
        showStructure();
        refresh();
        // Must follow refresh(): shown_ then holds the stored texts, so the restored typing still
        // counts as a change.
        view_->setTexts(typed);
    });
    leavingCommand(Command::GoTo, [this] { goToSet(); });
    leavingCommand(Command::GotoPrior, [this] {
        session_.previous();
        refresh();
    });
    leavingCommand(Command::GotoNext, [this] {
        session_.next();
        refresh();
    });
    leavingCommand(Command::GotoFirst, [this] {
        session_.first();
        refresh();
    });
    leavingCommand(Command::GotoLast, [this] {
        session_.last();
        refresh();
    });
    leavingCommand(Command::FindRecord, [this] { findRecord(); });
    onCommand(Command::CloseDatabase, [this] { closeWindow(); });
    onCommand(Command::NextField, [this] { view_->focusCurrentField(); });
}

// Brings the whole window in line with the session's current record. It overwrites whatever was
// typed, so callers that need the typed texts must fetch them first.
void DatabaseWindow::refresh()
{
    view_->setTexts(session_.showRecord());
    // Read back from the view instead of taken from showRecord(), so that an alteration made by
    // the edit controls themselves does not pass for a change by the user.
    shown_ = view_->texts();
    status_->setText(session_.statusText());
    bar_->button(resources::number(Command::DeleteRecord))->setText(session_.deleteLabel());
    // The focus goes to the first field; a caller that wants another one must set it afterwards,
    // as saveRecord() does.
    view_->focusField(1);
}

// In an empty table there is no record to save, so typing there does not count as a change.
bool DatabaseWindow::recordChanged() const { return session_.table().RecordCount() > 0 && view_->texts() != shown_; }

// Returns true when the record may be left. Yes depends on the outcome of saveRecord(), and every
// answer other than Yes or No, such as Cancel, keeps the user on the record.
bool DatabaseWindow::leaveRecord()
{
    if (!recordChanged()) return true;
    const int answer = platform::ui::messageBox(this, session_.leaveQuestion(), windowTitle(),
                                                platform::ui::mb::YesNoCancel | platform::ui::mb::IconQuestion);
    // The typed texts are not reset here; they disappear with the next refresh().
    if (answer == platform::IDNO) return true;
    if (answer != platform::IDYES) return false;
    return saveRecord();
}

bool DatabaseWindow::saveRecord()
{
    // Copied before refresh() replaces the field contents; needed below to compare and to restore
    // the refused edits.
    const std::vector<QString> typed = view_->texts();
    const DatabaseSession::SaveOutcome out = session_.save(typed);
    // Nothing is refreshed in this case, so the typed texts stay in the fields and still count as
    // unsaved.
    if (!out.saved) {
        platform::ui::beep();
        return false;
    }
    // Only what the user changed is reported: an unchanged memo field
    // ("Memo") or a date left as the empty pattern keeps its stored value
    // as it always does.
    std::vector<int> refused;
    // Refused fields are numbered from 1, the text vectors from 0. If field 3 is refused, typed[2]
    // is compared with shown_[2]: equal texts are passed over, differing ones are reported unless
    // they are an empty date.
    for (int i : out.refused) {
        const QString& t = typed[std::size_t(i - 1)];
        // Trimming removes the blanks of day and year at both ends, so an empty date is recognised
        // by its two dots and the blanks between them.
        const bool emptyDate = session_.table().FieldType(i) == 'D' && t.trimmed() == QStringLiteral(".  .");
        if (i <= int(shown_.size()) && t != shown_[std::size_t(i - 1)] && !emptyDate) refused.push_back(i);
    }
    // Shows the stored values and renews shown_ with them, so that refused texts put back below
    // differ from it and are asked about again on leaving.
    refresh();
    if (refused.empty()) return true;
    // The refused edits keep what was typed, to be corrected.
    for (int i : refused) view_->edit(i)->setText(typed[std::size_t(i - 1)]);
    platform::ui::messageBox(this, session_.refusedText(refused),
                             language() == platform::German ? QStringLiteral("Eingabefehler")
                                                            : QStringLiteral("Input Error"),
                             platform::ui::mb::IconExclamation);
    view_->focusField(refused.front());
    // False although the accepted fields are saved: the command that wanted to leave the record
    // must not run while refused input is still to be corrected.
    return false;
}

// Closing asks the same question as a command that leaves the record.
bool DatabaseWindow::canClose() { return leaveRecord(); }

// Pending edits have been dealt with by leavingCommand() before this question appears.
void DatabaseWindow::packTable()
{
    const int answer =
        platform::ui::messageBox(this, DatabaseSession::packQuestion(language()), DatabaseSession::packCaption(),
                                 platform::ui::mb::YesNo | platform::ui::mb::IconExclamation);
    if (answer != platform::IDYES) return;
    session_.pack();
    refresh();
}

void DatabaseWindow::showStructure()
{
    StructureDialog d(this, session_, language());
    platform::ui::execDialog(d);
}

void DatabaseWindow::goToSet()
{
    const auto text = inputLine(this, DatabaseSession::goToCaption(language()), DatabaseSession::goToPrompt(language()),
                                QStringLiteral("1"), DatabaseSession::GoToMaxLength, language());
    if (text) session_.goTo(*text);
    // Runs after a cancelled input too, which brings back the stored texts if the user chose not
    // to save.
    refresh();
}

void DatabaseWindow::findRecord()
{
    // The dialog works directly on the session's find data, so nothing needs to be passed to
    // find() below.
    FindDialog d(this, session_.findData(), language());
    if (platform::ui::execDialog(d) != platform::IDOK) return;
    session_.find();
    refresh();
}

void DatabaseWindow::applyMenuRules()
{
    platform::ui::FrameWindow* f = frame();
    if (!f) return;
    platform::postMessage(f, 999);
    f->updateCommands(this);
    // A table that may not be written is shown and searched, never edited;
    // the status line says why.
    const bool writable = !session_.table().IsReadOnly();
    // The buttons follow the same RecordEditing flag that tableOffers() leaves out for a read-only
    // table.
    for (Command c : resources::commandsNeeding(resources::need::RecordEditing))
        bar_->button(resources::number(c))->setEnabled(writable);
}

void DatabaseWindow::activated()
{
    applyMenuRules();
    view_->focusCurrentField();
}

void DatabaseWindow::focusInEvent(QFocusEvent* e)
{
    platform::ui::MdiChild::focusInEvent(e);
    applyMenuRules();
    // The window passes the focus on to its current field.
    view_->focusCurrentField();
}

void DatabaseWindow::closeEvent(QCloseEvent* e)
{
    platform::ui::MdiChild::closeEvent(e);
    // The base class decides whether the window closes; if it refuses, closed_ must stay false so
    // that the commands remain on offer.
    if (!e->isAccepted() || !frame()) return;
    // With the last database window its commands have no handler any more.
    closed_ = true;
    // This window can still be in the list and must not be taken for a remaining one.
    for (platform::ui::MdiChild* c : frame()->childWindows())
        if (c != this && dynamic_cast<DatabaseWindow*>(c)) return;
    frame()->updateCommands(nullptr);
}

void DatabaseWindow::showEvent(QShowEvent* e)
{
    platform::ui::MdiChild::showEvent(e);
    // Shown again after being restored from an icon.
    view_->focusCurrentField();
}

void DatabaseWindow::resizeEvent(QResizeEvent* e)
{
    platform::ui::MdiChild::resizeEvent(e);
    const int w = width(), h = height();
    status_->setGeometry(0, 0, w, StatusHeight);
    // In a window lower than the status line and the bar together the view gets height 0 instead
    // of a negative one.
    view_->setGeometry(0, StatusHeight, w, std::max(0, h - StatusHeight - BarHeight));
    bar_->setGeometry(0, h - BarHeight, w, BarHeight);
}

// ---- dialogs --------------------------------------------------------------

StructureDialog::StructureDialog(QWidget* parent, DatabaseSession& session, int languageOffset)
    : platform::ui::Dialog(parent, resources::structureDialog(), languageOffset), session_(session)
{
    // A fixed-pitch font keeps text that is lined up with blanks in straight columns.
    setFont(QFont(QStringLiteral("Courier New"), 10));
}

void StructureDialog::setupWindow()
{
    setText(1401, session_.structureFileName());
    setText(1402, session_.structureLastUpdate());
    setText(1403, session_.structureRecordCount());
    setText(1404, session_.structureRecordSize());
    clearItems(1405);
    for (const QString& line : session_.structureLines()) addItem(1405, line);
    // An empty list has no entry to select.
    if (!items(1405).isEmpty()) setCurrentIndex(1405, 0);
}

FindDialog::FindDialog(QWidget* parent, FindData& data, int languageOffset)
    : platform::ui::Dialog(parent, resources::findDialog(), languageOffset), data_(data)
{
    // The same limit is applied again in canClose(), so the stored text keeps to it even if the
    // control is not a QLineEdit.
    if (auto* e = qobject_cast<QLineEdit*>(control(1501))) e->setMaxLength(DatabaseSession::FindTextMaxLength);
}

void FindDialog::setupWindow()
{
    setText(1501, data_.text);
    clearItems(1502);
    for (const QString& f : data_.fields) addItem(1502, f);
    // The remembered selection may not fit the present fields: with three fields, 7 becomes 2 and
    // -1 becomes 0. The check for an empty list is required, as std::clamp is undefined when the
    // upper bound is below the lower one.
    if (!data_.fields.isEmpty()) setCurrentIndex(1502, std::clamp(data_.selected, 0, int(data_.fields.size()) - 1));
}

// Never refuses; it serves to copy the input back into the find data, where the next FindDialog
// picks it up. No selection (-1) is stored as the first field.
bool FindDialog::canClose()
{
    data_.text = text(1501).left(DatabaseSession::FindTextMaxLength);
    data_.selected = std::max(0, currentIndex(1502));
    return true;
}

std::optional<QString> inputLine(QWidget* owner, const QString& caption, const QString& prompt, const QString& initial,
                                 int maxLength, int languageOffset)
{
    platform::ui::Dialog d(owner, resources::inputDialog(), languageOffset);
    d.setWindowTitle(caption);
    d.setText(resources::InputPromptId, prompt);
    if (auto* e = qobject_cast<QLineEdit*>(d.control(resources::InputEditId))) e->setMaxLength(maxLength);
    d.setText(resources::InputEditId, initial);
    // An empty optional means the input was not confirmed; an empty text confirmed with OK is
    // returned as an empty string.
    if (platform::ui::execDialog(d) != platform::IDOK) return std::nullopt;
    return d.text(resources::InputEditId);
}

// ---- Load Database --------------------------------------------------------

DatabaseWindow* findDatabaseWindow(platform::ui::FrameWindow* frame, const QString& path)
{
    // Canonical paths make different spellings and symbolic links of one file compare equal. The
    // result is empty for a file that does not exist, and without the check below it would match a
    // window whose own file has vanished.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty()) return nullptr;
    for (platform::ui::MdiChild* c : frame->childWindows()) {
        auto* w = dynamic_cast<DatabaseWindow*>(c);
        if (w && QFileInfo(QString::fromStdString(w->session().table().Path())).canonicalFilePath() == wanted) return w;
    }
    return nullptr;
}

// Returns the new window, or null when the choice was cancelled, the file could not be opened as a
// table, or it is already shown in another window.
DatabaseWindow* loadDatabase(platform::ui::FrameWindow* frame, int languageOffset)
{
    platform::ui::FileDialogRequest request;
    request.mode = platform::ui::FileDialogRequest::Open;
    request.owner = frame;
    request.filters = {{QStringLiteral("Elvano Database File"), QStringLiteral("*.qzd")}};
    request.defaultExtension = QStringLiteral("QZC");
    const auto chosen = platform::ui::fileDialog(request);
    if (!chosen) return nullptr;

    auto table = std::make_unique<database::DbfTable>();
    // The path is converted to the encoding Qt uses for file names on this system.
    if (!table->Open(QFile::encodeName(chosen->path).toStdString())) {
        platform::ui::messageBox(frame,
                                 QStringLiteral("\n   Probleme beim Öffnen von: ") +
                                     QFileInfo(chosen->path).fileName() +
                                     QStringLiteral(".\n\n Struktur nicht erkannt bzw. keine Datenbank-Datei\n"),
                                 QStringLiteral("Fehler"), platform::ui::mb::OkCancel);
        return nullptr;
    }
    if (DatabaseWindow* open = findDatabaseWindow(frame, chosen->path)) {
        // The second table object on the same file is released before the existing window is
        // brought to the front.
        table.reset();
        platform::ui::beep();
        if (QMdiSubWindow* s = open->subWindow()) frame->mdiArea()->setActiveSubWindow(s);
        open->setFocus(Qt::OtherFocusReason);
        return nullptr;
    }
    // The table passes to the window's session; from here on the window's destructor closes it.
    auto* w = new DatabaseWindow(frame, std::move(table), languageOffset);
    frame->addChild(w);
    return w;
}

}  // namespace elvano::database::ui
