/*
 * Asks for a raw-data file, has the report written beside it and opens the finished text in an
 * editor. A cancelled file dialog ends the command before anything is written. A failed write is
 * caught here and shown in the frame's language, so the exception does not reach the caller's
 * event handling.
 */
#include "reportcommand.h"

#include <QString>

#include "fileerror.h"
#include "report.h"
#include "resources.h"
#include "services.h"

namespace shell {

void generateReport(QWidget* owner, int languageOffset)
{
    platform::FileDialogRequest req;
    req.mode = platform::FileDialogRequest::Open;
    req.owner = owner;
    req.filters = {{QStringLiteral("Elvano Input Files"), QStringLiteral("*.qzc")}};
    req.defaultExtension = QStringLiteral("qzc");
    const auto chosen = platform::fileDialog(req);
    if (!chosen) return;
    report::ReportOutcome out;
    try {
        out = report::writeAnalysisReport(chosen->path.toStdString());
    } catch (const svx::files::FileError& e) {
        const bool de = languageOffset == platform::German;
        // The two-argument arg() fills %1 and %2 in one pass, so a percent sequence inside the
        // path is not taken for a placeholder.
        platform::messageBox(owner,
                             (de ? QStringLiteral("Der Bericht %1 konnte nicht geschrieben werden:\n%2")
                                 : QStringLiteral("The report %1 could not be written:\n%2"))
                                 .arg(QString::fromStdString(e.path()), QString::fromStdString(e.detail())),
                             de ? QStringLiteral("Fehler") : QStringLiteral("Error"), platform::mb::IconStop);
        return;
    }
    // Only a complete report is shown; without the light-scattering part it
    // stays on disk for a later run.
    if (out.kind == report::ReportKind::Complete) platform::startTextEditor(owner, QString::fromStdString(out.reportPath));
}

}  // namespace shell
