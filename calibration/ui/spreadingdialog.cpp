/*
 * Edits the column spreading of one calibration file: sigma0, slope and v0 are either typed or
 * computed from runs of standards. The three text fields are the working state: setupWindow fills
 * them from the stored spreading, measure overwrites them with its result, and canClose reads them
 * back, checks them and stores them. A measurement therefore changes nothing on disk until the
 * dialog is accepted. An empty sigma0 stands for no spreading at all.
 */
#include "calibration/ui/spreadingdialog.h"

#include <QApplication>
#include <QFileInfo>
#include <cmath>
#include <cstdio>

#include "evaluation/core/broadening.h"
#include "files/core/family.h"
#include "files/core/keyvalue.h"
#include "platform/ui/services.h"
#include "resources/core/broadening_dialogs.h"
#include "types/scitext.h"

namespace elvano::calibration::ui {

namespace {

// Six significant digits, so 0.123456789 is shown as 0.123457. The L in the format is required for
// a long double.
QString number(long double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6Lg", v);
    return QString::fromLatin1(buf);
}

// Infinity and NaN are refused here, because a NaN would slip through range checks such as
// s.sigma0 < 0 || s.sigma0 > 10.
bool parse(const QString& text, long double& out)
{
    return svx::parseNumber(text.trimmed().toStdString(), out) && std::isfinite(out);
}

}  // namespace

ColumnSpreadingDialog::ColumnSpreadingDialog(QWidget* parent, int languageOffset, const QString& calibrationFile)
    : platform::ui::Dialog(parent, resources::columnSpreadingDialog(), languageOffset), calibration_(calibrationFile)
{
}

// Without a stored spreading sigma0 stays empty and the other two fields get 0. Accepting the
// dialog in that state stores no spreading, so opening it just to look does not invent one.
void ColumnSpreadingDialog::setupWindow()
{
    try {
        if (const auto s = evaluation::readSpreading(calibration_.toStdString())) {
            setText(resources::SpreadingSigma0, number(s->sigma0));
            setText(resources::SpreadingSlope, number(s->slope));
            setText(resources::SpreadingV0, number(s->v0));
            return;
        }
    } catch (const std::exception&) {
        // A spreading that cannot be read is typed anew.
    }
    setText(resources::SpreadingSlope, QStringLiteral("0"));
    setText(resources::SpreadingV0, QStringLiteral("0"));
}

void ColumnSpreadingDialog::complain(const QString& english, const QString& german)
{
    const bool de = language() == platform::German;
    platform::ui::messageBox(this, de ? german : english, de ? QStringLiteral("Fehler") : QStringLiteral("Input Error"),
                             platform::ui::mb::IconExclamation);
}

void ColumnSpreadingDialog::refill()
{
    // The list is rebuilt from lines_ each time, so it has to be emptied first or the old entries
    // would appear twice.
    clearItems(resources::SpreadingStandards);
    for (const QString& l : lines_) addItem(resources::SpreadingStandards, l);
}

void ColumnSpreadingDialog::addStandard()
{
    const bool de = language() == platform::German;
    platform::ui::FileDialogRequest req;
    req.owner = this;
    req.title = de ? QStringLiteral("Lauf eines Standards") : QStringLiteral("Run of a Standard");
    req.filters = {{QStringLiteral("Elvano Input Files"), QStringLiteral("*.qzc")}};
    req.defaultExtension = QStringLiteral("qzc");
    const auto chosen = platform::ui::fileDialog(req);
    if (!chosen) return;
    // The full path is kept for the computation, the bare file name for the list. Both lists grow
    // together here; measure later replaces the lines but leaves the paths, so a measurement can
    // be repeated.
    standards_.push_back(chosen->path);
    lines_.push_back(QFileInfo(chosen->path).fileName());
    refill();
}

void ColumnSpreadingDialog::measure()
{
    long double dispersity = 0;
    if (standards_.isEmpty())
        return complain(QStringLiteral("Add the runs of the standards first."),
                        QStringLiteral("Fügen Sie zuerst die Läufe der Standards hinzu."));
    // Mw/Mn cannot be below 1 for a real distribution, so 0.98 is refused and exactly 1 is
    // accepted. The comparison is reached only after the text has parsed.
    if (!parse(text(resources::SpreadingDispersity), dispersity) || dispersity < 1)
        return complain(QStringLiteral("Enter the dispersity Mw/Mn of the standards (1 or more)."),
                        QStringLiteral("Geben Sie die Uneinheitlichkeit Mw/Mn der Standards ein (mindestens 1)."));
    std::vector<std::string> runs;
    for (const QString& s : standards_) runs.push_back(s.toStdString());
    evaluation::SpreadingFromStandards f;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        f = evaluation::spreadingFromStandards(runs, dispersity, calibration_.toStdString(),
                                               checkState(resources::SpreadingLine) == 1);
        QApplication::restoreOverrideCursor();
    } catch (const evaluation::EvaluationError& e) {
        QApplication::restoreOverrideCursor();
        // complain takes the English text first and the German one second, so message(0) and
        // message(100) must stay in this order.
        return complain(QString::fromStdString(e.message(0)), QString::fromStdString(e.message(100)));
    }
    // The file names shown so far give way to one line per evaluated standard, with its volume and
    // its own sigma. The fields below receive the spreading fitted to all of them.
    lines_.clear();
    for (const evaluation::StandardSpreading& s : f.standards)
        lines_.push_back(
            QStringLiteral("%1   v = %2 ml   sigma = %3 ml")
                .arg(QFileInfo(QString::fromStdString(s.file)).fileName(), number(s.volume), number(s.sigma)));
    refill();
    setText(resources::SpreadingSigma0, number(f.spreading.sigma0));
    setText(resources::SpreadingSlope, number(f.spreading.slope));
    setText(resources::SpreadingV0, number(f.spreading.v0));
    // Read back from the fields instead of built from the numbers, so that canClose compares like
    // with like. Before a measurement the string is empty and cannot match, since the text built
    // there contains at least two spaces.
    measuredTexts_ =
        text(resources::SpreadingSigma0) + ' ' + text(resources::SpreadingSlope) + ' ' + text(resources::SpreadingV0);
}

// Ends in one of three ways: an empty sigma0 removes the stored entries, a bad field or a failed
// write keeps the dialog open with a message, and good values are stored.
bool ColumnSpreadingDialog::canClose()
{
    const std::string kal = calibration_.toStdString();
    const std::string kalx = files::existingCompanion(kal, files::ext::CalibrationExtras);
    try {
        // Tested before the number checks, since an empty field would otherwise be reported as a
        // wrong sigma0. Slope and v0 are not looked at in this case.
        if (text(resources::SpreadingSigma0).trimmed().isEmpty()) {
            files::updateKeyValues(kalx, {{"spreading.sigma0", std::nullopt},
                                          {"spreading.slope", std::nullopt},
                                          {"spreading.v0", std::nullopt},
                                          {"spreading.source", std::nullopt}});
            return true;
        }
        evaluation::Spreading s;
        // Both limits are allowed: 0 and 10 pass, -0.1 and 10.5 do not.
        if (!parse(text(resources::SpreadingSigma0), s.sigma0) || s.sigma0 < 0 || s.sigma0 > 10) {
            complain(QStringLiteral("sigma0 is a spreading from 0 to 10 ml."),
                     QStringLiteral("sigma0 ist eine Verbreiterung von 0 bis 10 ml."));
            return false;
        }
        if (!parse(text(resources::SpreadingSlope), s.slope) || !parse(text(resources::SpreadingV0), s.v0)) {
            complain(QStringLiteral("The slope and v0 must be numbers."),
                     QStringLiteral("Steigung und v0 müssen Zahlen sein."));
            return false;
        }
        const QString now = text(resources::SpreadingSigma0) + ' ' + text(resources::SpreadingSlope) + ' ' +
                            text(resources::SpreadingV0);
        // The source is decided by comparing texts, not numbers: changing a measured 0.25 to 0.250
        // already makes it "typed". Typing the measured texts again exactly gives "standards".
        evaluation::writeSpreading(kal, s, now == measuredTexts_ ? "standards" : "typed");
    } catch (const std::exception& e) {
        complain(QStringLiteral("The spreading cannot be stored: ") + QString::fromUtf8(e.what()),
                 QStringLiteral("Die Verbreiterung kann nicht gespeichert werden: ") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void ColumnSpreadingDialog::onCommand(int id)
{
    if (id == resources::SpreadingAddStandard) return addStandard();
    if (id == resources::SpreadingMeasure) return measure();
    platform::ui::Dialog::onCommand(id);
}

void editColumnSpreading(QWidget* owner, int languageOffset, const QString& calibrationFile)
{
    ColumnSpreadingDialog d(owner, languageOffset, calibrationFile);
    // The result is not needed: canClose has already stored or removed the spreading by the time
    // the dialog is accepted.
    platform::ui::execDialog(d);
}

}  // namespace elvano::calibration::ui
