// The data windows of a saved desktop.  The desktop file itself holds the
// toolbar only; the windows that can be opened again from a file - signal
// windows, calibration, distribution and database windows - go into a
// companion file beside it (ELVANO.DSW, UTF-8 text), one line per window in
// the frame's order:
//   kind <TAB> path <TAB> x <TAB> y <TAB> width <TAB> height <TAB> state
// with kind one of conc, lalls, calibration, distribution, database; the
// place of the window's frame in the MDI area; and state normal, maximized
// or minimized.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace elvano::platform::ui {
class FrameWindow;
class MdiChild;
}  // namespace elvano::platform::ui

namespace elvano::shell::ui {

struct DesktopWindow {
    QString kind;
    QString path;
    QRect place;
    QString state = QStringLiteral("normal");
};

// The companion file of a desktop file: the same name with ".DSW".
QString desktopWindowsPath(const QString& desktopPath);

// The windows of the frame that can be stored, and the titles of those that
// cannot (result windows, which are made by a calculation).
std::vector<DesktopWindow> storableWindows(platform::ui::FrameWindow& frame, QStringList* notStored = nullptr);

// Writes the lines whole (the old file stays on failure); false on failure.
bool writeDesktopWindows(const QString& path, const std::vector<DesktopWindow>& windows);
// Reads them; nothing when the file does not exist or a line is malformed.
std::optional<std::vector<DesktopWindow>> readDesktopWindows(const QString& path);

// Opens the windows again at their places.  Returns the files that are gone
// or could not be opened; the other windows open.
QStringList reopenDesktopWindows(platform::ui::FrameWindow& frame, const std::vector<DesktopWindow>& windows,
                                 int languageOffset);

}  // namespace elvano::shell::ui
