/*
 * Connects the import commands of the frame to their handlers and converts a single source for the
 * two older layouts, which share one path and differ just in the layout passed along.
 */
#include "files/ui/importcommands.h"

#include "files/ui/instrumentimportdialog.h"
#include "files/ui/programfiledialog.h"
#include "platform/core/language.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/core/files_dialogs.h"

namespace elvano::files::ui {

using namespace elvano::platform;

using namespace elvano::platform::ui;

QString importFile(QWidget* owner, const QString& source, ImportLayout layout)
{
    const int lang = languageOffset();
    std::string written;
    // A failure ends here with its message and an empty result, so the Done dialog below is
    // reached after a successful conversion only.
    try {
        written = importMeasurement(source.toStdString(), layout);
    } catch (const ImportError& e) {
        const ImportMessage m = importErrorMessage(e, lang);
        messageBox(owner, QString::fromStdString(m.text), QString::fromStdString(m.caption), mb::IconStop);
        return QString();
    }
    Dialog done(owner, resources::importDoneDialog(), lang);
    execDialog(done);
    return QString::fromStdString(written);
}

void runImportCommand(QWidget* owner, ImportLayout layout)
{
    const std::optional<QString> source = chooseProgramFile(owner, resources::conversionDialog(), QStringLiteral("*."));
    if (!source) return;
    importFile(owner, *source, layout);
}

void installImportCommands(FrameWindow& frame)
{
    // The handlers capture this pointer by value and use the frame as owner of their dialogs, so
    // the frame must still exist whenever one of them runs.
    FrameWindow* f = &frame;
    frame.onCommand(CmdImportOld, [f] { runImportCommand(f, ImportLayout::OldSvx); });
    frame.onCommand(CmdImportAscii, [f] { runImportCommand(f, ImportLayout::Ascii); });
    frame.onCommand(CmdImportInstrument, [f] { runInstrumentImportCommand(f); });
    frame.onCommand(CmdImportInstrumentFolder, [f] { runInstrumentFolderCommand(f); });
    frame.onCommand(CmdMergeDetectorRuns, [f] { runMergeDetectorRunsCommand(f); });
}

}  // namespace elvano::files::ui
