/*
 * Takes a table of standards from the user and turns it into a calibration file.
 * newCalibrationFile runs the steps in order: the dialog, the save dialog, then the write, and an
 * empty string comes back from whichever step ends early. The dialog checks its own fields in
 * canClose and publishes the numbers through values() after they have passed, so values() is read
 * after the dialog has ended with IDOK.
 */
#include "calibration/ui/calvalues.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "files/core/calibrationfile.h"
#include "files/core/family.h"
#include "files/core/keyvalue.h"
#include "platform/ui/services.h"
#include "resources/core/shell_dialogs.h"
#include "types/scitext.h"

namespace elvano::calibration::ui {

CalibrationValuesDialog::CalibrationValuesDialog(QWidget* parent, int languageOffset)
    : platform::ui::Dialog(parent, resources::calibrationValues(), languageOffset)
{
}

// Works in passes over a local copy: first every field must be a number, then the rows must make
// sense, then at least one standard must be there. Returning false keeps the dialog open with its
// texts untouched.
bool CalibrationValuesDialog::canClose()
{
    CalibrationValues read;
    const bool de = language() == platform::German;
    for (int row = 1; row <= CalibrationRows; ++row) {
        long double v = 0, mp = 0;
        // The control numbers carry the row: volumes start at 101 and molar masses at 201, while
        // the arrays count from 0. Row 3 reads controls 103 and 203 into index 2. A number that
        // parses but that Real::tryFrom turns down gets the same message.
        if (!svx::parseNumber(text(100 + row).toStdString(), v) ||
            !svx::parseNumber(text(200 + row).toStdString(), mp) ||
            !Real::tryFrom(v, &read.volume[std::size_t(row - 1)]) ||
            !Real::tryFrom(mp, &read.mass[std::size_t(row - 1)])) {
            platform::ui::messageBox(this,
                                     de ? QStringLiteral("Ungültiges EingabeFormat !")
                                        : QStringLiteral("Invalid Numeric Format !"),
                                     de ? QStringLiteral("Fehler") : QStringLiteral("Input Error"),
                                     platform::ui::mb::IconExclamation);
            return false;
        }
    }
    // A row with a volume needs a molar mass that has a logarithm.
    for (int row = 1; row <= CalibrationRows; ++row) {
        const std::size_t i = std::size_t(row - 1);
        // Written as !(mass > 0) so that 0 and negative masses both fail. A row with volume 12.5
        // and mass 0 is refused, while volume 0 with mass 5000 passes, because a row without a
        // volume is not used.
        if (read.volume[i].value() > 0 && !(read.mass[i].value() > 0)) {
            platform::ui::messageBox(
                this,
                de ? QStringLiteral("Zeile %1: die Molmasse Mp muss größer als 0 sein, wenn ein Volumen angegeben ist.")
                         .arg(row)
                   : QStringLiteral("Row %1: the molar mass Mp must be greater than 0 when a volume is given.")
                         .arg(row),
                de ? QStringLiteral("Fehler") : QStringLiteral("Input Error"), platform::ui::mb::IconExclamation);
            focusControl(200 + row);
            return false;
        }
    }
    // Rows without a volume are not written: with none the file would be empty.
    if (std::none_of(read.volume.begin(), read.volume.end(), [](const Real& v) { return v.value() > 0; })) {
        platform::ui::messageBox(
            this,
            de ? QStringLiteral(
                     "Es ist kein Standard eingegeben: Tragen Sie für jeden Standard sein Elutionsvolumen v und "
                     "seine Molmasse Mp ein (eine Kalibrierung braucht mindestens zwei).")
               : QStringLiteral(
                     "No standard has been entered: enter the elution volume v and the molar mass Mp of each "
                     "standard (a calibration needs at least two)."),
            de ? QStringLiteral("Fehler") : QStringLiteral("Input Error"), platform::ui::mb::IconExclamation);
        focusControl(101);
        return false;
    }
    // Assigned after all checks, so a refused attempt leaves the earlier values in place.
    values_ = read;
    return true;
}

void CalibrationValuesDialog::onCommand(int id)
{
    // Help is answered here and not passed on, so the dialog stays open behind the handbook.
    if (id == platform::IDHELP) {
        platform::ui::services().help->showHandbook(this, QStringLiteral("index"));
        return;
    }
    platform::ui::Dialog::onCommand(id);
}

QString newCalibrationFile(QWidget* owner, int languageOffset)
{
    CalibrationValuesDialog dlg(owner, languageOffset);
    if (platform::ui::execDialog(dlg) != platform::IDOK) return QString();
    platform::ui::FileDialogRequest req;
    req.mode = platform::ui::FileDialogRequest::Save;
    req.owner = owner;
    req.title = QStringLiteral("Calibration Files");
    req.filters = {{QStringLiteral("Elvano 4 Windows Files"), QStringLiteral("*.kal")}};
    req.defaultExtension = QStringLiteral("kal");
    req.overwritePrompt = true;
    req.mustExist = false;
    const auto chosen = platform::ui::fileDialog(req);
    if (!chosen) return QString();
    // From here on the adjusted path counts, not the one picked: it is written, named in the
    // message and returned.
    const QString path = withKalExtension(chosen->path);
    // The result is set on failure and holds the reason as text, so a true condition means that
    // the write went wrong.
    if (auto err = writeCalibrationValues(path, dlg.values())) {
        const bool de = languageOffset == platform::German;
        platform::ui::messageBox(owner,
                                 (de ? QStringLiteral("Die Datei %1 konnte nicht geschrieben werden:\n%2")
                                     : QStringLiteral("The file %1 could not be written:\n%2"))
                                     .arg(path, *err),
                                 de ? QStringLiteral("Fehler") : QStringLiteral("Error"), platform::ui::mb::IconStop);
        return QString();
    }
    return path;
}

}  // namespace elvano::calibration::ui
