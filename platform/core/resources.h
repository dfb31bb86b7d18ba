// Resource templates: menus and dialogs described as data, in both
// languages.  A resource has an English number; its German twin is the
// number plus 100 (language offset).  Windows build their menus and dialogs
// from these tables, and tests read the same tables.
#pragma once

#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

namespace elvano::platform {

// A text in both languages.
struct Tr {
    QString en;
    QString de;
    Tr() = default;
    Tr(const char* e, const char* d) : en(QString::fromUtf8(e)), de(QString::fromUtf8(d)) {}
    Tr(const char* both) : en(QString::fromUtf8(both)), de(QString::fromUtf8(both)) {}  // NOLINT
    Tr(QString e, QString d) : en(std::move(e)), de(std::move(d)) {}
    const QString& get(int languageOffset) const { return languageOffset == 100 ? de : en; }
};

// Language offsets.
constexpr int English = 0;
constexpr int German = 100;

// ---- menus ---------------------------------------------------------------

// The Window menu's commands, which the frame handles itself.
enum MdiCommand : int { CmArrangeIcons = 24335, CmTile = 24336, CmCascade = 24337, CmCloseAll = 24338 };

struct MenuItem {
    enum Kind { Command, Separator, Popup };
    Kind kind = Command;
    int command = 0;  // command number (Command items)
    Tr text;
    bool grey = false;            // created greyed
    bool checked = false;         // created with a tick mark
    std::vector<MenuItem> items;  // Popup items

    static MenuItem cmd(int number, Tr text, bool grey = false, bool checked = false)
    {
        MenuItem m;
        m.kind = Command;
        m.command = number;
        m.text = std::move(text);
        m.grey = grey;
        m.checked = checked;
        return m;
    }
    static MenuItem separator()
    {
        MenuItem m;
        m.kind = Separator;
        return m;
    }
    static MenuItem popup(Tr text, std::vector<MenuItem> items)
    {
        MenuItem m;
        m.kind = Popup;
        m.text = std::move(text);
        m.items = std::move(items);
        return m;
    }
};

// A menu bar (or a context menu): its top-level popups in display order.
struct MenuTemplate {
    int id = 0;  // resource number as loaded (100 or 200, 1000 or 1100)
    std::vector<MenuItem> popups;
    // Per command number what it needs of the windows to be enabled (bits
    // matched against MdiChild offers); commands not listed here, or with no
    // bits, keep the state the menu or their own window gives them.
    std::vector<std::pair<int, unsigned>> needs;
};

// ---- dialogs -------------------------------------------------------------

enum class ControlKind {
    Static,        // a text
    Edit,          // a one-line edit field
    ReadOnlyEdit,  // an edit field the user cannot change
    MultiEdit,     // a multi-line edit field
    Button,        // a push button; its id is the command it sends
    DefButton,     // the default push button
    Check,         // a check box
    Radio,         // a radio button; radios of one group share `group`
    GroupBox,      // a frame with a title around a group of controls
    ListBox,
    ComboBox,   // a drop-down list
    ScrollBar,  // a horizontal scroll bar
    Shade,      // a 3-D frame or line without function
    Icon        // the program icon
};

struct ControlTemplate {
    int id = -1;  // control id; -1 for controls nobody addresses
    ControlKind kind = ControlKind::Static;
    Tr text;
    int row = 0;  // grid position of the control in the dialog
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    int group = 0;  // radio group
    int width = 0;  // minimum width in characters (0: natural)
};

struct DialogTemplate {
    int id = 0;  // English resource number; German is id + 100
    Tr caption;
    std::vector<ControlTemplate> controls;
    // A dialog that exists in one language only keeps its number.
    bool monolingual = false;
    // Buttons are placed in a row below the grid when their row is -1.
    int germanId() const { return monolingual ? id : id + 100; }
    int idFor(int languageOffset) const { return languageOffset == 100 ? germanId() : id; }
};

// Convenience builders for templates.
inline ControlTemplate text(int row, int col, Tr t, int colSpan = 1)
{
    ControlTemplate c;
    c.kind = ControlKind::Static;
    c.text = std::move(t);
    c.row = row;
    c.col = col;
    c.colSpan = colSpan;
    return c;
}
inline ControlTemplate control(int id, ControlKind kind, int row, int col, Tr t = Tr(), int colSpan = 1)
{
    ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.text = std::move(t);
    c.row = row;
    c.col = col;
    c.colSpan = colSpan;
    return c;
}
inline ControlTemplate button(int id, Tr t, bool isDefault = false)
{
    ControlTemplate c;
    c.id = id;
    c.kind = isDefault ? ControlKind::DefButton : ControlKind::Button;
    c.text = std::move(t);
    c.row = -1;
    return c;
}

// Standard button ids.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDHELP = 998;

}  // namespace elvano::platform
