// The database window: an MDI child in which one measurement database table
// is browsed and edited a record at a time.  A status line (id 1101) above,
// the record view in the middle, the button bar (1201..1212) below.  The
// Data menu, the buttons and the accelerators send the same commands; each
// works on the table at once and then shows the record current afterwards.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "database/core/databasesession.h"
#include "platform/ui/dialog.h"
#include "platform/ui/mdichild.h"
#include "resources/core/commandregister.h"

class QLabel;

namespace elvano::platform::ui {
class FrameWindow;
}

namespace elvano::database::ui {

class DatabaseWindow;
class RecordView;

// Twelve push buttons 1201..1212 in two rows of six.  A click gives the
// database window the focus and sends it the button's id as a command.
class DatabaseButtonBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int ButtonHeight = 22;
    DatabaseButtonBar(DatabaseWindow* window, int languageOffset);
    QPushButton* button(platform::ui::CommandId id) const
    {
        return buttons_.at(std::size_t(id.number - resources::number(resources::Command::Append)));
    }
    // Clicks button id as the user would.
    void click(platform::ui::CommandId id) { button(id)->click(); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    std::vector<QPushButton*> buttons_;
};

class DatabaseWindow : public platform::ui::MdiChild {
    Q_OBJECT
public:
    // The handbook page of this window.
    QString helpTopic() const override { return QStringLiteral("database"); }
    static constexpr int StatusHeight = 18;
    static constexpr int BarHeight = 44;
    static constexpr int StatusId = 1101;

    // Takes over the open table.
    DatabaseWindow(platform::ui::FrameWindow* frame, std::unique_ptr<database::DbfTable> table, int languageOffset);
    // Closes the table (stamping the date if anything was changed).
    ~DatabaseWindow() override;

    DatabaseSession& session() { return session_; }
    RecordView* recordView() const { return view_; }
    DatabaseButtonBar* buttonBar() const { return bar_; }
    QLabel* statusLine() const { return status_; }
    int language() const { return session_.language(); }

    // A table to move in, search and edit (not when it is read-only) and the
    // clipboard of its fields; while open, the table to close.
    static unsigned tableOffers(bool readOnly);
    unsigned commandOffers() const override;
    unsigned standingOffers() const override;
    void activated() override;
    // A changed record is saved or discarded first (the user is asked).
    bool canClose() override;
    // The edits differ from the record as it was shown.
    bool recordChanged() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool closed_ = false;  // closing: it offers nothing any more
    void installCommands();
    // Shows the current record, the status line and the label of 1203, and
    // focuses the first field.
    void refresh();
    // Before a command leaves the record or shows it again: asks about
    // changed edits (Yes saves, No discards); false stays on the record.
    bool leaveRecord();
    // Command 1205; false when nothing or not everything could be stored.
    bool saveRecord();
    // Installs a command that leaves the record.
    void leavingCommand(platform::ui::CommandId id, std::function<void()> action);
    void applyMenuRules();
    void showStructure();
    void goToSet();
    void findRecord();
    void packTable();

    DatabaseSession session_;
    QLabel* status_ = nullptr;
    RecordView* view_ = nullptr;
    DatabaseButtonBar* bar_ = nullptr;
    std::vector<QString> shown_;  // the edit texts as the record was shown
};

// The structure dialog 500 / 600.
class StructureDialog : public platform::ui::Dialog {
public:
    StructureDialog(QWidget* parent, DatabaseSession& session, int languageOffset);

protected:
    void setupWindow() override;

private:
    DatabaseSession& session_;
};

// The Find dialog 501 / 601: shows and returns the window's find data.
class FindDialog : public platform::ui::Dialog {
public:
    FindDialog(QWidget* parent, FindData& data, int languageOffset);

protected:
    void setupWindow() override;
    bool canClose() override;

private:
    FindData& data_;
};

// The one-line input dialog: returns the text on OK, nothing on Cancel.
std::optional<QString> inputLine(QWidget* owner, const QString& caption, const QString& prompt, const QString& initial,
                                 int maxLength, int languageOffset);

// The frame's Load Database command (301): asks for the file, opens the
// table, and opens a database window on it unless one is open already
// (then it beeps and gives that window the focus).  Returns the window
// shown, or null.
DatabaseWindow* loadDatabase(platform::ui::FrameWindow* frame, int languageOffset);

// The open database window on this file, or null.
DatabaseWindow* findDatabaseWindow(platform::ui::FrameWindow* frame, const QString& path);

}  // namespace elvano::database::ui
