// A dialog built from a bilingual template and addressed by control id, as
// the program's dialogs are.  Subclasses put their logic in setupWindow()
// (filling controls), canClose() (validation of OK; may show a message and
// refuse) and onCommand()/onNotify() (buttons and control notifications).
// Tests drive the same code: setText/setCheck/select, then press(IDOK).
#pragma once

#include <QDialog>
#include <QHash>
#include <functional>

#include "platform/core/resources.h"

class QAbstractButton;

namespace elvano::platform::ui {

// Notification codes of controls.
enum class Notify {
    Changed,        // edit text changed, check box toggled
    Selected,       // list or combo selection changed
    DoubleClicked,  // list item double-clicked
    Scrolled        // scroll bar moved; the code of the move is passed separately
};

// Scroll bar moves.
enum class Scroll { LineLeft, LineRight, PageLeft, PageRight, Thumb, Left, Right };

class Dialog : public QDialog {
    Q_OBJECT
public:
    Dialog(QWidget* parent, const DialogTemplate& tmpl, int languageOffset);
    ~Dialog() override;

    const DialogTemplate& dialogTemplate() const { return tmpl_; }
    int resourceId() const { return tmpl_.idFor(language_); }
    int language() const { return language_; }

    QWidget* control(int id) const;
    bool hasControl(int id) const { return controls_.contains(id); }

    QString text(int id) const;
    void setText(int id, const QString& text);
    int checkState(int id) const;  // 0, 1 (checked) or 2
    void setCheck(int id, int state);
    void enableControl(int id, bool enabled);
    bool isControlEnabled(int id) const;
    void focusControl(int id);

    // List boxes and combo boxes.
    void clearItems(int id);
    void addItem(int id, const QString& item);
    QStringList items(int id) const;
    int currentIndex(int id) const;
    void setCurrentIndex(int id, int index);  // notifies like a user selection
    void doubleClickItem(int id, int index);

    // Scroll bars.
    void setScrollRange(int id, int min, int max);
    int scrollPos(int id) const;
    void setScrollPos(int id, int pos);                  // does not notify
    void scroll(int id, Scroll move, int thumbPos = 0);  // as the user would

    // Sends the command of button id as a click does.  Returns true when the
    // dialog ended because of it.
    bool press(int id);
    // Ends a modal dialog with code (or hides a modeless one).
    void endDialog(int code);
    bool ended() const { return ended_; }
    int endCode() const { return endCode_; }

    // Fills the controls; runs once, before the dialog first shows.
    void prepare();
    // Shows the dialog modelessly (after prepare()).
    void showModeless();

protected:
    virtual void setupWindow() {}
    virtual bool canClose() { return true; }
    // Default: IDOK ends with IDOK when canClose(); IDCANCEL ends with IDCANCEL.
    virtual void onCommand(int id);
    virtual void onNotify(int id, Notify code) { (void)id, (void)code; }
    virtual void onScroll(int id, Scroll move, int pos) { (void)id, (void)move, (void)pos; }

    void done(int r) override;
    void reject() override;
    void showEvent(QShowEvent* e) override;

public:
    // The width a dialog needs for its caption to show whole in the title bar.
    static int widthForCaption(const QString& caption);

protected:
    // F1 sends the Help button's command (998) to the dialog.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build();
    void buttonClicked(int id);

    DialogTemplate tmpl_;
    int language_;
    QHash<int, QWidget*> controls_;
    bool prepared_ = false;
    bool ended_ = false;
    int endCode_ = 0;
    bool filling_ = false;
};

}  // namespace elvano::platform::ui
