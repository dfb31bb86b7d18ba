// The MDI frame: a main window with a menu bar built from a menu template,
// accelerators by command number, an MDI client, bands claimed by docked
// child windows (the toolbar) and a status strip at the bottom.  Commands
// from the menu, accelerators and toolbar are routed from the window with the
// focus up to the frame.
#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <QMultiHash>
#include <QPointer>
#include <QSize>
#include <functional>
#include <vector>

#include "platform/core/messages.h"
#include "platform/core/resources.h"
#include "platform/ui/commands.h"

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QShortcut;

namespace elvano::platform::ui {

class MdiChild;

// A child of the frame that claims a band of the client area (the layout
// message 120 of the old platform): it shrinks `remaining` by its band and
// places itself there.
class BandWindow {
public:
    virtual ~BandWindow() = default;
    virtual void layoutBand(QRect& remaining) = 0;
};

struct Accelerator {
    QKeySequence key;
    int command;
};

class FrameWindow : public QMainWindow, public CommandTarget, public MessageTarget {
    Q_OBJECT
public:
    explicit FrameWindow(QWidget* parent = nullptr);
    ~FrameWindow() override;

    // The program's frame (the last one created), or null.
    static FrameWindow* instance();

    QMdiArea* mdiArea() const { return mdi_; }

    // ---- menu
    void setMenuTemplate(const MenuTemplate& menu, int languageOffset);
    const MenuTemplate& menuTemplate() const { return menu_; }
    bool hasMenu() const { return !menu_.popups.empty(); }
    // Enables or greys every item with this command number.
    void enableCommand(CommandId command, bool enabled);
    void enableCommands(std::initializer_list<CommandId> commands, bool enabled);
    void enableCommands(std::initializer_list<int> commands, bool enabled);
    bool isCommandEnabled(CommandId command) const;
    void checkCommand(CommandId command, bool checked);
    bool isCommandChecked(CommandId command) const;
    QList<QAction*> commandActions(CommandId command) const;
    // Sets the commands of the template's needs table whose needs meet
    // `touched`: enabled when their needs also meet `offers`, greyed when not;
    // the others keep their state.
    void setCommands(unsigned offers, unsigned touched);
    // Every command from the offers of `active` (null: no window's) and the
    // standing offers of every child.
    void updateCommands(const MdiChild* active) { setCommands(commandOffers(active), ~0u); }
    // Enables the commands the offers meet and leaves the others as they are.
    void offerCommands(unsigned offers) { setCommands(offers, offers); }
    // The offers updateCommands() would use.
    unsigned commandOffers(const MdiChild* active) const;
    // Top-level popup menus in display order.
    QList<QMenu*> popupMenus() const;

    void setAccelerators(const std::vector<Accelerator>& table);

    // ---- routing
    // Routes command as a menu command does.  Returns the target that
    // handled it, or null when it was dropped.
    CommandTarget* sendCommand(CommandId command);
    // Where routing starts: the focused window's target, else the active
    // child, else the frame.
    CommandTarget* focusTarget() const;

    // ---- children
    // Makes child an MDI child of the frame and shows it.  A child that was
    // given a size (resize before this call) keeps it as its client size;
    // any other child gets its size hint, at least DefaultChildSize (room
    // for a chart laid out at 750 x 550 with its margins).  Both are bounded
    // by the room of the MDI client.
    QMdiSubWindow* addChild(MdiChild* child, bool maximized = false);
    static constexpr QSize DefaultChildSize{770, 570};
    std::vector<MdiChild*> childWindows() const;
    MdiChild* activeChild() const;

    // ---- layout
    void addBand(BandWindow* band, QWidget* widget);
    void removeBand(BandWindow* band);
    void setStatusStrip(QWidget* strip);
    // Lays the frame out again (bands, MDI client, status strip).
    void relayout();
    static constexpr int StatusHeight = 20;

    bool onMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;

Q_SIGNALS:
    // The menu cursor moved onto an item (command number) or a popup (its
    // first item's number), or left the menu (0).
    void menuHighlighted(int command, bool isPopup);
    // enableCommand() changed the state of a command's menu items.
    void commandEnabled(int command, bool enabled);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Called after the frame ran one of its own commands.
    virtual void afterFrameCommand(int command) { (void)command; }
    // Called on every layout (after a resize and on relayout()).
    virtual void layoutDone() {}
    // Asks every child whether it may close.
    bool childrenAgreeToClose();

    class Client;
    friend class Client;
    void layoutClient();

private:
    void updateWindowList(QMenu* fileMenu);

    QMdiArea* mdi_ = nullptr;
    Client* client_ = nullptr;
    QPointer<QWidget> status_;
    std::vector<std::pair<BandWindow*, QPointer<QWidget>>> bands_;
    MenuTemplate menu_;
    QMultiHash<int, QAction*> actions_;
    std::vector<QShortcut*> shortcuts_;
    std::vector<QAction*> windowListActions_;
};

// Fills menu with items in the given language; each command item calls
// onCommand with its number.  The actions are added to `actions` by number
// when given.
void fillMenu(QMenu* menu, const std::vector<MenuItem>& items, int languageOffset,
              const std::function<void(int)>& onCommand, QMultiHash<int, QAction*>* actions = nullptr);

// Freezes the drawing of w (null: releases the window frozen last).
void lockWindowUpdate(QWidget* w);

// Number of open data windows, kept by the data windows themselves; when it
// returns to 0 the frame is told (FrameWindow::onMessage with
// DataWindowsClosedMessage).
int dataWindowCount();
void dataWindowOpened();
void dataWindowClosed();
constexpr int DataWindowsClosedMessage = 0x7F00;

}  // namespace elvano::platform::ui
