/*
 * Runs the dialogs that decide how baseline noise is evaluated. Each dialog holds a reference to
 * its caller's structure, fills its controls in setupWindow and writes the choices back in
 * canClose, so the caller's object must outlive the dialog. The significance level takes another
 * path: it is kept as a percentage in the program settings and handed out as a fraction, and the
 * options dialog both reads and stores it.
 */
#include "analysis/ui/baselinedialogs.h"

#include <QSettings>

#include "analysis/core/statisticsmodel.h"
#include "platform/core/language.h"
#include "platform/ui/services.h"
#include "resources/core/analysis_dialogs.h"
#include "types/scitext.h"

namespace elvano::analysis::ui {

namespace {

// The model of a side: the first checked button in the order 5, 1, 2, 4;
// model 3 when none of them is checked.
Integer checkedModel(const platform::ui::Dialog& d, int (*radio)(int))
{
    // radio turns a model number into the control id of one side, so the same search serves both
    // sides.
    for (int m : {5, 1, 2, 4})
        if (d.checkState(radio(m)) == 1) return Integer(m);
    return 3;
}

}  // namespace

namespace {
const QString kLevelKey = QStringLiteral("significanceLevelPercent");
// A level is a percentage above 0 and below 100.
bool usableLevel(long double percent) { return percent > 0 && percent < 100; }
}  // namespace

long double significanceLevel()
{
    // ok stays false for a missing or non-numeric setting, and a number outside 0 to 100 fails the
    // range check; both give the default. A stored 5 comes back as 0.05.
    bool ok = false;
    const double percent = QSettings().value(kLevelKey).toDouble(&ok);
    return ok && usableLevel(percent) ? percent / 100.0L : DefaultSignificanceLevel;
}

void setSignificanceLevel(long double level) { QSettings().setValue(kLevelKey, double(level * 100)); }

// Four significant digits without trailing zeros: 0.05 gives "5" and 0.025 gives "2.5".
QString significancePercentText(long double level) { return QString::number(double(level * 100), 'g', 4); }

StatisticsOptionsDialog::StatisticsOptionsDialog(QWidget* parent, int languageOffset, StatisticsSettings& settings)
    : platform::ui::Dialog(parent, resources::statisticsOptions(), languageOffset), settings_(settings)
{
}

void StatisticsOptionsDialog::setupWindow()
{
    // These are the buttons that canClose reads as 3 sigma and 50 classes.
    setCheck(5556, 1);
    setCheck(5563, 1);
    setText(resources::SignificanceLevelEdit, significancePercentText(significanceLevel()));
}

bool StatisticsOptionsDialog::canClose()
{
    bool ok = false;
    // A decimal comma is accepted as well as a point, so "2,5" is read as 2.5 in either language.
    const double percent =
        text(resources::SignificanceLevelEdit).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Rejected input returns before anything is stored, so the level in the program settings and
    // the caller's settings both keep their old values.
    if (!ok || !usableLevel(percent)) {
        const bool de = language() == platform::German;
        platform::ui::messageBox(this,
                                 de ? QStringLiteral(
                                          "Das Signifikanzniveau ist eine Zahl in Prozent über 0 und unter 100 "
                                          "(üblich sind 5 oder 1).")
                                    : QStringLiteral(
                                          "The significance level is a number in percent above 0 and below 100 "
                                          "(5 or 1 are usual)."),
                                 de ? QStringLiteral("Eingabefehler") : QStringLiteral("Input Error"),
                                 platform::ui::mb::IconExclamation);
        return false;
    }
    setSignificanceLevel(percent / 100.0L);
    // The last value of each chain is the fallback: 4 sigma and 100 classes apply whenever neither
    // of the first two buttons is checked.
    settings_.sigmaFactor = checkState(5555) == 1 ? 2 : checkState(5556) == 1 ? 3 : 4;
    settings_.classes = checkState(5562) == 1 ? 25 : checkState(5563) == 1 ? 50 : 100;
    return true;
}

// purpose selects the dialog resource and nothing else; the controls are filled and read in the
// same way for both.
BaselineTypeDialog::BaselineTypeDialog(QWidget* parent, int languageOffset, Purpose purpose, BaselineChoice& choice)
    : platform::ui::Dialog(parent,
                           purpose == BaselineType ? resources::selectBaselineType()
                                                   : resources::selectStatisticalMethods(),
                           languageOffset),
      choice_(choice)
{
}

QString BaselineTypeDialog::chiText(const ModelSurvey& survey, int model, int languageOffset)
{
    // Availability is tested first, so the chi value of a model that could not be fitted is never
    // shown as a number.
    if (!survey.available[model])
        return languageOffset == platform::German ? QStringLiteral("nicht verf\u00FCgbar")
                                                  : QStringLiteral("not available");
    return QString::fromStdString(svx::formatFixed(survey.chi[model].value(), 2, 6));
}

void BaselineTypeDialog::setupWindow()
{
    for (int m = FirstModel; m <= LastModel; ++m) {
        setText(resources::leftChiText(m), chiText(choice_.left, m, language()));
        setText(resources::rightChiText(m), chiText(choice_.right, m, language()));
        // A model the survey could not fit cannot be chosen; the straight
        // line stays the preselection on both sides.
        if (m != StraightLine) {
            // Each side is enabled by its own survey, so a model may be open on the left and
            // closed on the right.
            enableControl(resources::leftModelRadio(m), choice_.left.available[m]);
            enableControl(resources::rightModelRadio(m), choice_.right.available[m]);
        }
    }
    setCheck(resources::leftModelRadio(StraightLine), 1);
    setCheck(resources::rightModelRadio(StraightLine), 1);
}

bool BaselineTypeDialog::canClose()
{
    choice_.leftModel = checkedModel(*this, resources::leftModelRadio);
    choice_.rightModel = checkedModel(*this, resources::rightModelRadio);
    return true;
}

}  // namespace elvano::analysis::ui
