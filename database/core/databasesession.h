// What the database window does with its table, without any widget: the
// texts it shows (fields, status line, button labels, structure lines) and
// the effect of each of its commands.  The window asks the user through the
// platform services and then calls in here.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "database/core/dbftable.h"

namespace elvano::database {

// The transfer data of the Find dialog, kept by the window between searches.
struct FindData {
    QString text;        // up to 255 characters
    QStringList fields;  // the field names in field order
    int selected = 0;    // index into fields
};

class DatabaseSession {
public:
    static constexpr int StatusMaxLength = 100;
    static constexpr int FindTextMaxLength = 255;
    static constexpr int GoToMaxLength = 10;

    DatabaseSession(std::unique_ptr<database::DbfTable> table, int languageOffset);
    ~DatabaseSession();

    database::DbfTable& table() { return *table_; }
    const database::DbfTable& table() const { return *table_; }
    int language() const { return language_; }

    // Reads the current record again (or clears it in an empty table) and
    // returns the display text of each field, trailing blanks removed.
    std::vector<QString> showRecord();
    QString statusText() const;
    // The label of button 1203 for the current record.
    QString deleteLabel() const;
    static QString buttonLabel(int id, int languageOffset);

    // The commands, as the window's buttons, menu and accelerators send them.
    void append();
    void insert();
    // Delete when the button reads "Delete" (German "Satz löschen"),
    // whatever the case, otherwise Recall.
    void deleteOrRecall(const QString& buttonText);
    void pack();
    // Puts each edit text into its field.  A text its field refuses leaves
    // the stored value as it is and is listed in `refused` (field numbers
    // from 1); `saved` is false (nothing done) when the table has no records.
    struct SaveOutcome {
        bool saved = false;
        std::vector<int> refused;
    };
    SaveOutcome save(const std::vector<QString>& editTexts);
    // The message naming refused fields and what each of them takes.
    QString refusedText(const std::vector<int>& fields) const;
    // The question before leaving a record whose edits differ from it.
    QString leaveQuestion() const;
    // Goes to the record whose number the text holds, if there is one.
    void goTo(const QString& input);
    void previous();
    void next();
    void first();
    void last();
    // From the first record, the first one whose selected field contains
    // the search text.
    void find();

    FindData& findData() { return find_; }

    // The structure dialog's contents.
    QString structureFileName() const;
    QString structureLastUpdate() const;
    QString structureRecordCount() const;
    QString structureRecordSize() const;
    QStringList structureLines();

    // The text an edit shows in the form PutField takes: a date typed as
    // DD.MM.YYYY becomes YYYYMMDD; other types are kept.
    static QString editToField(char type, const QString& text);

    // Texts of the window in both languages.
    static QString packCaption() { return QStringLiteral("PACK"); }
    static QString packQuestion(int languageOffset);
    static QString goToCaption(int languageOffset);
    static QString goToPrompt(int languageOffset);

private:
    std::unique_ptr<database::DbfTable> table_;
    int language_;
    FindData find_;
};

// ANSI text of the engine <-> Unicode.
QString fromAnsi(const std::string& ansi);
std::string toAnsi(const QString& text);

}  // namespace elvano::database
