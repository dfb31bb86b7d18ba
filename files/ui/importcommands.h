// The two import commands of the File menu: "SVX old" for the old
// three-lines-per-block layout and "ASCII" for three-column text.  Each
// asks for the source with the program's file dialog 101/201 (mask "*."),
// converts it into a raw-data file ".qzc" beside it and confirms with the
// "Done" dialog 110/210; a source that cannot be converted is reported by a
// message box and nothing is written.
#pragma once

#include <QString>

#include "files/core/import.h"
#include "platform/ui/dialog.h"
#include "resources/core/commandregister.h"

namespace elvano::platform::ui {
class FrameWindow;
}

namespace elvano::files::ui {

constexpr int CmdImportOld = resources::number(resources::Command::ImportOld);
constexpr int CmdImportAscii = resources::number(resources::Command::ImportAscii);

// Converts one named source (no file dialog), then shows the Done dialog or
// the message of the failure.  Returns the path written, or empty.  The
// frame's ASCII import calls this for a file named elsewhere.
QString importFile(QWidget* owner, const QString& source, ImportLayout layout);

// The whole command: the file dialog (Cancel ends it), then importFile().
void runImportCommand(QWidget* owner, ImportLayout layout);

// Puts both commands, and those of the instrument import
// (instrumentimportdialog.h), into the frame's command table.
void installImportCommands(platform::ui::FrameWindow& frame);

}  // namespace elvano::files::ui
