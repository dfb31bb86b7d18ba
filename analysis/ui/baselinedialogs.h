// The dialogs of the baseline statistics: "Statistics Options" (119 / 219)
// and the model choice BaselineTypeDialog, which serves as "Select Baseline
// Type" (131 / 231, no Cancel) and "Select Statistical Methods" (121 / 221).
#pragma once

#include "analysis/core/baselinemodels.h"
#include "platform/ui/dialog.h"

namespace elvano::analysis::ui {

// What a calling window keeps of the survey and the choice: the chi-squared
// survey of each side and the chosen model of each side.
struct BaselineChoice {
    ModelSurvey left, right;
    Integer leftModel = StraightLine;
    Integer rightModel = StraightLine;
};

// The statistics settings a signal window keeps.
struct StatisticsSettings {
    Integer sigmaFactor = 3;  // 2, 3 or 4
    Integer classes = 50;     // 25, 50 or 100
};

// The significance level at which the noise tests decide, as a fraction
// (0.05 for 5 %): a program setting ("significanceLevelPercent") that the
// options dialog sets.  A missing or unusable setting gives the default.
long double significanceLevel();
void setSignificanceLevel(long double level);
// The level as the dialogs show it, in percent ("5", "2.5").
QString significancePercentText(long double level);

class StatisticsOptionsDialog : public platform::ui::Dialog {
public:
    StatisticsOptionsDialog(QWidget* parent, int languageOffset, StatisticsSettings& settings);

protected:
    // Opens with "3 Sigma" and "50" whatever was chosen before, and with the
    // significance level in force.
    void setupWindow() override;
    bool canClose() override;

private:
    StatisticsSettings& settings_;
};

class BaselineTypeDialog : public platform::ui::Dialog {
public:
    enum Purpose { BaselineType, StatisticalMethods };
    BaselineTypeDialog(QWidget* parent, int languageOffset, Purpose purpose, BaselineChoice& choice);

    // The text a chi-squared field shows for a model of a survey: the value
    // with 6 decimals, or "not available" when the model cannot be fitted.
    static QString chiText(const ModelSurvey& survey, int model, int languageOffset);

protected:
    // Shows both surveys and checks the straight line on both sides.
    void setupWindow() override;
    // Stores the checked models in the window's choice.
    bool canClose() override;

private:
    BaselineChoice& choice_;
};

}  // namespace elvano::analysis::ui
