// The desktop file ELVANO.DSK: the frame's child windows and its toolbar as
// an object stream (signature, child list with type numbers, the index of
// the toolbar in it, a reserved word).  Only the toolbar has a stream type;
// the data windows that can be opened again from their files are kept in a
// companion file (desktopwindows.h), the result windows are not stored.
#pragma once

#include <QString>
#include <QStringList>

namespace elvano::shell::ui {

class SvxFrame;

constexpr int ToolbarStreamType = 12301;

// DataWindowsOpen: the save was refused because data windows (which cannot
// be stored) are open; the message also tells the user what to do.
enum class DesktopResult { Ok, WriteFailed, DataWindowsOpen, OpenFailed, BadSignature, ReadFailed, MemoryShort };

// notStored receives the titles of the windows that could not be stored.
DesktopResult saveDesktop(SvxFrame& frame, const QString& path, QStringList* notStored = nullptr);
DesktopResult restoreDesktop(SvxFrame& frame, const QString& path);

// The message of a failed save or restore, in the given language.
QString desktopMessage(DesktopResult r, int languageOffset);

}  // namespace elvano::shell::ui
