#include "importcommands.h"

#include "frame.h"
#include "language.h"
#include "programfiledialog.h"
#include "services.h"

namespace svx::files::ui {

using namespace platform;

DialogTemplate doneDialogTemplate()
{
    DialogTemplate t;
    t.id = 110;
    t.caption = {"Done", "Beendet"};
    t.controls = {control(-1, ControlKind::Icon, 0, 0), text(0, 1, {"Conversion done...", "Konvertierung beendet..."}),
                  button(IDOK, "OK", true)};
    return t;
}

QString importFile(QWidget* owner, const QString& source, ImportLayout layout)
{
    const int lang = languageOffset();
    std::string written;
    try {
        written = importMeasurement(source.toStdString(), layout);
    } catch (const ImportError& e) {
        const ImportMessage m = importErrorMessage(e, lang);
        messageBox(owner, QString::fromStdString(m.text), QString::fromStdString(m.caption), mb::IconStop);
        return QString();
    }
    Dialog done(owner, doneDialogTemplate(), lang);
    execDialog(done);
    return QString::fromStdString(written);
}

void runImportCommand(QWidget* owner, ImportLayout layout)
{
    const std::optional<QString> source = chooseProgramFile(owner, conversionDialogTemplate(), QStringLiteral("*."));
    if (!source) return;
    importFile(owner, *source, layout);
}

void installImportCommands(FrameWindow& frame)
{
    FrameWindow* f = &frame;
    frame.onCommand(CmdImportOld, [f] { runImportCommand(f, ImportLayout::OldSvx); });
    frame.onCommand(CmdImportAscii, [f] { runImportCommand(f, ImportLayout::Ascii); });
}

}  // namespace svx::files::ui
