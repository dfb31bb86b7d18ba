// The desktop file ELVANO.DSK: the frame's child windows and its toolbar as
// an object stream (signature, child list with type numbers, the index of
// the toolbar in it, a reserved word).  Only the toolbar has a stream type;
// the data windows cannot be stored, so a desktop with one open fails.
#pragma once

#include <QString>

namespace shell {

class SvxFrame;

constexpr int ToolbarStreamType = 12301;

// DataWindowsOpen: the save was refused because data windows (which cannot
// be stored) are open; the message also tells the user what to do.
enum class DesktopResult { Ok, WriteFailed, DataWindowsOpen, OpenFailed, BadSignature, ReadFailed, MemoryShort };

DesktopResult saveDesktop(SvxFrame& frame, const QString& path);
DesktopResult restoreDesktop(SvxFrame& frame, const QString& path);

// The message of a failed save or restore, in the given language.
QString desktopMessage(DesktopResult r, int languageOffset);

}  // namespace shell
