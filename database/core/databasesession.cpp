/*
 * Turns the state of a database table into display texts, in English or German, and the user's
 * commands into calls on that table. Text from the records passes through fromAnsi() on the way
 * out and toAnsi() on the way in. The table holds the current record: the navigation calls move
 * it, and the status line, the delete label and save() work on whichever record is current when
 * they are called. The session owns the table and otherwise keeps only the language and the Find
 * dialog's data.
 */
#include "database/core/databasesession.h"

#include "database/core/dbfcodepage.h"
#include "resources/core/commandregister.h"

namespace elvano::database {

using elvano::database::DbfTable;

QString fromAnsi(const std::string& ansi) { return QString::fromStdU16String(database::AnsiToUtf16(ansi)); }
// Characters outside Windows-1252 become '?', so a Greek letter typed into a field reaches the
// table as a question mark.
std::string toAnsi(const QString& text) { return database::Utf16ToAnsi(text.toStdU16String()); }

namespace {
// Any offset other than platform::German counts as English.
bool german(int offset) { return offset == platform::German; }
QString tr2(int offset, const char* en, const char* de) { return QString::fromUtf8(german(offset) ? de : en); }
}  // namespace

// The offset is reduced to 100 or 0. As tr2() compares the stored value with platform::German
// again, the 100 must equal that constant.
DatabaseSession::DatabaseSession(std::unique_ptr<DbfTable> table, int languageOffset)
    : table_(std::move(table)), language_(german(languageOffset) ? 100 : 0)
{
    // Uses table_, since the parameter has been moved from. Fields count from 1 and the list from
    // 0, so entry 0 is field 1; find() adds the 1 back.
    for (int i = 1; i <= table_->FieldCount(); ++i) find_.fields << fromAnsi(table_->FieldName(i));
}

DatabaseSession::~DatabaseSession() = default;

std::vector<QString> DatabaseSession::showRecord()
{
    // GoTo() on the number that is already current serves as the reread. An empty table has no
    // record to go to, yet the loop below still returns one text per field.
    if (table_->RecordCount() > 0)
        table_->GoTo(table_->RecordNumber());
    else
        table_->ClearRecord();
    std::vector<QString> texts;
    for (int i = 1; i <= table_->FieldCount(); ++i) texts.push_back(fromAnsi(database::TrimRight(table_->GetField(i))));
    return texts;
}

QString DatabaseSession::statusText() const
{
    const auto n = table_->RecordNumber();
    const auto count = table_->RecordCount();
    // Record 3 of 12 gives "  Set 3 of 12", and the notices below are appended to it in a fixed
    // order.
    QString s = tr2(language_, "  Set ", "  Satz ") + QString::number(n) + tr2(language_, " of ", " von ") +
                QString::number(count);
    if (count == 0)
        s += tr2(language_, "   Empty File. New Sets with APPEND or INSERT",
                 "   Datei leer. Neue Sätze mit APPEND oder INSERT");
    if (table_->IsDeleted()) s += tr2(language_, "   deleted", "   gelöscht");
    if (table_->IsReadOnly())
        s += tr2(language_, "   read only: the file may not be written",
                 "   nur lesen: die Datei darf nicht geschrieben werden");
    // The limit matters when notices add up: an empty, read-only table in German gives 115
    // characters with one-digit numbers, so the last 15 are cut.
    return s.left(StatusMaxLength);
}

QString DatabaseSession::deleteLabel() const
{
    if (table_->IsDeleted()) return tr2(language_, "Recall", "Zurück");
    return tr2(language_, "Delete", "Satz löschen");
}

QString DatabaseSession::buttonLabel(int id, int offset)
{
    switch (id) {
    case resources::number(resources::Command::Append): return tr2(offset, "Append", "Satz anhängen");
    case resources::number(resources::Command::Insert): return tr2(offset, "Insert", "Satz einfügen");
    case resources::number(resources::Command::DeleteRecord): return tr2(offset, "Delete", "Satz löschen");
    case resources::number(resources::Command::Pack): return tr2(offset, "Pack", "DBF packen");
    case resources::number(resources::Command::SaveDatabase): return tr2(offset, "Save", "Satz sichern");
    case resources::number(resources::Command::Structure): return tr2(offset, "DispStru", "Struktur");
    case resources::number(resources::Command::GoTo): return tr2(offset, "Go", "@");
    case resources::number(resources::Command::GotoPrior): return tr2(offset, "Previous", "<");
    case resources::number(resources::Command::GotoNext): return tr2(offset, "Next", ">");
    case resources::number(resources::Command::GotoFirst):
        // The escape ends after 7F because '<' is not a hex digit, so the label has three
        // characters.
        return german(offset) ? QStringLiteral("\x7F<<") : QStringLiteral("First");
    case resources::number(resources::Command::GotoLast):
        return german(offset) ? QStringLiteral(">>\x7F") : QStringLiteral("Last");
    case resources::number(resources::Command::FindRecord): return tr2(offset, "Find", "?");
    default: return QString();
    }
}

void DatabaseSession::append() { table_->Append(); }
void DatabaseSession::insert() { table_->Insert(); }

// The button's text chooses the action, so the words compared here must stay the same as those in
// deleteLabel() and buttonLabel(). Every other text, an empty one included, recalls the record.
void DatabaseSession::deleteOrRecall(const QString& buttonText)
{
    if (buttonText.compare(tr2(language_, "Delete", "Satz löschen"), Qt::CaseInsensitive) == 0)
        table_->Delete();
    else
        table_->Recall();
}

void DatabaseSession::pack() { table_->Pack(); }

QString DatabaseSession::editToField(char type, const QString& text)
{
    if (type != 'D') return text;
    // Cuts by position and ignores the separators: "31.12.2024" gives "2024", "12" and "31",
    // joined to "20241231". An empty text stays empty, and the day itself is not checked here.
    return text.mid(6, 4) + text.mid(3, 2) + text.mid(0, 2);
}

DatabaseSession::SaveOutcome DatabaseSession::save(const std::vector<QString>& editTexts)
{
    SaveOutcome out;
    if (table_->RecordCount() == 0) return out;
    out.saved = true;
    // Surplus texts are ignored, and fields without a text are not touched.
    const int n = std::min(table_->FieldCount(), int(editTexts.size()));
    for (int i = 1; i <= n; ++i) {
        // A refused text leaves the field as it is stored.
        table_->PutField(i, toAnsi(editToField(table_->FieldType(i), editTexts[std::size_t(i - 1)])));
        // Error() is read straight after each PutField(), so it belongs to field i. A refusal
        // doesn't end the loop; later fields are still written, and `saved` stays true.
        if (table_->Error()) out.refused.push_back(i);
    }
    return out;
}

// Expects field numbers from save() on this same table, as type, length and decimals are looked up
// again here.
QString DatabaseSession::refusedText(const std::vector<int>& fields) const
{
    QString t = tr2(language_, "These fields keep their stored value, as they do not take the text typed:\n",
                    "Diese Felder behalten ihren gespeicherten Wert, da sie den eingegebenen Text nicht annehmen:\n");
    for (int i : fields) {
        QString takes;
        switch (table_->FieldType(i)) {
        case 'D':
            takes = tr2(language_, "a date DD.MM.YYYY of a valid day", "ein Datum TT.MM.JJJJ eines gültigen Tages");
            break;
        case 'L': takes = tr2(language_, "one of ?, F, T and W", "eines von ?, F, T und W"); break;
        case 'M': takes = tr2(language_, "a memo block number above 0", "eine Memo-Blocknummer über 0"); break;
        case 'N':
            // Each arg() fills the lowest marker left, so the length must come before the
            // decimals: a field of length 8 with 2 decimals reads "fits 8 characters with 2
            // decimals".
            takes = tr2(language_, "a number that fits %1 characters with %2 decimals",
                        "eine Zahl, die in %1 Zeichen mit %2 Nachkommastellen passt")
                        .arg(table_->FieldLength(i))
                        .arg(table_->FieldDecimals(i));
            break;
        default:
            takes = tr2(language_, "at most %1 characters", "höchstens %1 Zeichen").arg(table_->FieldLength(i));
            break;
        }
        t += QStringLiteral("\n   ") + fromAnsi(table_->FieldName(i)) + QStringLiteral(": ") + takes;
    }
    return t;
}

QString DatabaseSession::leaveQuestion() const
{
    return tr2(language_,
               "Set %1 has been changed.\n\nYes: save the changes\nNo: discard them\nCancel: stay on this set",
               "Satz %1 wurde geändert.\n\nJa: Änderungen speichern\nNein: Änderungen verwerfen\nAbbrechen: bei diesem "
               "Satz bleiben")
        .arg(table_->RecordNumber());
}

void DatabaseSession::goTo(const QString& input)
{
    // The cut comes before the blanks are skipped, so leading blanks count towards the 10
    // characters.
    QString t = input.left(GoToMaxLength);
    int start = 0;
    while (start < t.size() && t[start] == QLatin1Char(' ')) ++start;
    bool ok = false;
    const qlonglong n = t.mid(start).toLongLong(&ok);
    // Text that isn't a number, such as "12a", leaves ok false. Zero, negative numbers and numbers
    // past the last record fail the range test, so the current record stays; in an empty table no
    // number passes.
    if (ok && n > 0 && n <= qlonglong(table_->RecordCount())) table_->GoTo(n);
}

void DatabaseSession::previous()
{
    // On the first record nothing happens. next() has no such test and leaves the end of the table
    // to Next().
    if (table_->RecordNumber() > 1) table_->GoTo(std::int64_t(table_->RecordNumber()) - 1);
}

void DatabaseSession::next() { table_->Next(); }
void DatabaseSession::first() { table_->First(); }
void DatabaseSession::last() { table_->Last(); }

void DatabaseSession::find()
{
    // Starts each search at the top, so repeating a search doesn't step on to a further match.
    table_->First();
    table_->Find(find_.selected + 1, toAnsi(find_.text.left(FindTextMaxLength)));
}

// The path as it is on disk, as the window's title shows it.
QString DatabaseSession::structureFileName() const { return QString::fromStdString(table_->Path()); }
QString DatabaseSession::structureLastUpdate() const { return QString::fromStdString(table_->LastUpdate()); }
QString DatabaseSession::structureRecordCount() const { return QString::number(table_->RecordCount()); }
QString DatabaseSession::structureRecordSize() const
{
    return QString::number(table_->RecordSize()) + QStringLiteral(" Bytes");
}

QStringList DatabaseSession::structureLines()
{
    QStringList lines;
    for (int i = 1; i <= table_->FieldCount(); ++i) {
        // Columns are 3, 2, 14, 1, 8 and 6 characters wide, 34 in all, and line up only in a
        // fixed-pitch font. A name longer than 14 characters is not cut and pushes the rest to the
        // right.
        lines << QString::number(i).rightJustified(3) + QStringLiteral("  ") +
                     fromAnsi(table_->FieldName(i)).leftJustified(14) + QChar::fromLatin1(table_->FieldType(i)) +
                     QString::number(table_->FieldLength(i)).rightJustified(8) +
                     QString::number(table_->FieldDecimals(i)).rightJustified(6);
    }
    return lines;
}

QString DatabaseSession::packQuestion(int offset)
{
    return tr2(offset, "\nAttention!\n Marked Data wil be deleted !",
               "\nAchtung!\n Markierte Sätze werden endgültig gelöscht!");
}

QString DatabaseSession::goToCaption(int offset) { return tr2(offset, "Go to Set", "Gehe zu"); }
QString DatabaseSession::goToPrompt(int offset) { return tr2(offset, "Go to Set Nr.::", "Geh zu SatzNr:"); }

}  // namespace elvano::database
