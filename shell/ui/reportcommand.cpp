/*
 * Runs the Generate Report command from the file dialog to the message or editor that ends it. The
 * writing itself is done by writeAnalysisReport; this code turns its outcome into something the
 * user sees. A file error ends the command in the catch block, and otherwise the outcome's kind
 * selects the branch. The texts are chosen in German or English by the language offset the caller
 * passes in.
 */
#include "shell/ui/reportcommand.h"

#include <QString>

#include "files/core/fileerror.h"
#include "platform/core/resources.h"
#include "platform/ui/services.h"
#include "shell/core/report.h"

namespace elvano::shell::ui {

// The owner is the parent for the dialog, the messages and the editor. Any offset other than
// German gives the English texts.
void generateReport(QWidget* owner, int languageOffset)
{
    platform::ui::FileDialogRequest req;
    req.mode = platform::ui::FileDialogRequest::Open;
    req.owner = owner;
    req.filters = {{QStringLiteral("Elvano Input Files"), QStringLiteral("*.qzc")}};
    req.defaultExtension = QStringLiteral("qzc");
    const auto chosen = platform::ui::fileDialog(req);
    // Cancelling the dialog ends the command silently, before anything is written.
    if (!chosen) return;
    // Declared outside the try block because the switch below still reads it.
    report::ReportOutcome out;
    try {
        out = report::writeAnalysisReport(chosen->path.toStdString());
    } catch (const files::FileError& e) {
        const bool de = languageOffset == platform::German;
        // Both values go into one arg call, which replaces the markers in a single pass. Chained
        // calls would also replace a marker inside a value: with the path "a%2.qzc" the detail
        // text would land in the file name. The messages below with two or more values do the
        // same.
        platform::ui::messageBox(owner,
                                 (de ? QStringLiteral("Der Bericht %1 konnte nicht geschrieben werden:\n%2")
                                     : QStringLiteral("The report %1 could not be written:\n%2"))
                                     .arg(QString::fromStdString(e.path()), QString::fromStdString(e.detail())),
                                 de ? QStringLiteral("Fehler") : QStringLiteral("Error"), platform::ui::mb::IconStop);
        return;
    }
    // Only a complete report is shown; without the light-scattering part it
    // stays on disk for a later run.  Either way the user learns why nothing
    // opened.
    const bool de = languageOffset == platform::German;
    // The messages name the sample by the full path of the chosen raw-data file.
    const QString sample = chosen->path;
    // Each case must either open the editor or show a message; a new report kind needs a branch
    // here, or the command would end without a word.
    switch (out.kind) {
    case report::ReportKind::Complete:
        platform::ui::startTextEditor(owner, QString::fromStdString(out.reportPath));
        break;
    // No concentration results is an ordinary state, for example before the sample has been
    // evaluated, so this is a hint and not an error.
    case report::ReportKind::None:
        platform::ui::messageBox(owner,
                                 (de ? QString::fromUtf8(
                                           "Für %1 liegen keine Ergebnisse der Konzentrationsauswertung (.qzw) "
                                           "vor; es wurde kein Report geschrieben.")
                                     : QStringLiteral(
                                           "There are no results of the concentration evaluation (.qzw) for %1; "
                                           "no report was written."))
                                     .arg(sample),
                                 de ? QStringLiteral("Hinweis") : QStringLiteral("Hint"),
                                 platform::ui::mb::IconInformation);
        break;
    // Here results do exist but do not belong together. The user has to act, so the message has
    // the stop icon and gives the reason.
    case report::ReportKind::NotWhole:
        // The outcome carries its reason in both languages; it has to be picked by the same flag
        // as the sentence around it, or the message would mix them.
        platform::ui::messageBox(owner,
                                 (de ? QString::fromUtf8(
                                           "Die Ergebnisse der Konzentrationsauswertung von %1 stammen nicht "
                                           "aus einer Auswertung (%2); es wurde kein Report geschrieben.  "
                                           "Werten Sie das Sample neu aus.")
                                     : QStringLiteral(
                                           "The results of the concentration evaluation of %1 do not come from one "
                                           "evaluation (%2); no report was written.  Evaluate the sample again."))
                                     .arg(sample, QString::fromStdString(de ? out.reasonGerman : out.reason)),
                                 de ? QStringLiteral("Fehler") : QStringLiteral("Error"), platform::ui::mb::IconStop);
        break;
    // A report was written in this case, so both messages give its path, and neither uses the
    // error icon.
    case report::ReportKind::ConcentrationOnly:
        // The reason tells the two causes apart: with a reason, light-scattering results exist but
        // do not come from one evaluation; without one, there are none.
        if (!out.reason.empty()) {
            platform::ui::messageBox(
                owner,
                (de ? QString::fromUtf8("Die Ergebnisse der Lichtstreuauswertung von %1 stammen nicht aus einer "
                                        "Auswertung (%2); der Report %3 enthält nur den Konzentrationsteil.")
                    : QStringLiteral("The results of the light-scattering evaluation of %1 do not come from one "
                                     "evaluation (%2); the report %3 holds the concentration part only."))
                    .arg(sample, QString::fromStdString(de ? out.reasonGerman : out.reason),
                         QString::fromStdString(out.reportPath)),
                de ? QStringLiteral("Hinweis") : QStringLiteral("Hint"), platform::ui::mb::IconInformation);
            break;
        }
        platform::ui::messageBox(owner,
                                 (de ? QString::fromUtf8(
                                           "Für %1 liegen keine Ergebnisse der Lichtstreuauswertung (.qzr) vor; "
                                           "der Report %2 enthält nur den Konzentrationsteil.")
                                     : QStringLiteral(
                                           "There are no results of the light-scattering evaluation (.qzr) for %1; "
                                           "the report %2 holds the concentration part only."))
                                     .arg(sample, QString::fromStdString(out.reportPath)),
                                 de ? QStringLiteral("Hinweis") : QStringLiteral("Hint"),
                                 platform::ui::mb::IconInformation);
        break;
    }
}

}  // namespace elvano::shell::ui
