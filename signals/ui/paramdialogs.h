// The parameter dialogs asked before a molar mass evaluation: 130 / 230 for
// the concentration signal (loop volume, sample concentration, flow rate,
// detector lag, the signal/noise limit, the calibration file and the
// calibration model, which OK keeps in the sample's ".setx") and
// 135 / 235 for the light-scattering signal (the same four values, the
// seven detector settings and the signal/noise limit).  Both are prefilled
// from the sample's ".set" file; a field that is not a number keeps the
// dialog open with "No regular Input Values !".
#pragma once

#include <QString>
#include <string>

#include "platform/ui/dialog.h"
#include "types/svxtypes.h"

namespace elvano::signals::ui {

struct ConcentrationParameters {
    Real loopVolume = 0;     // ul
    Real concentration = 0;  // mg/ml
    Real flowRate = 0;       // ml/min
    Real detectorLag = 0;    // ul
};

struct LallsParameters {
    Real loopVolume = 0;     // ul
    Real concentration = 0;  // mg/ml
    Real flowRate = 0;       // ml/min
    Real detectorLag = 0;    // ul
    Real G0 = 0;             // mV
    Real attenuation = 0;    // attenuation constant
    Real refractiveIndex = 0;
    Real dndc = 0;    // ml/g
    Real A2 = 0;      // ml*mol/g
    Real angle = 0;   // degrees
    Real sigmaL = 0;  // 1 / (sigma' L')
};

// The calibration file of a concentration window.  The dialog writes it
// when the user picks a file (also when the dialog is then cancelled) and
// clears `chosen` each time it opens.
struct CalibrationChoice {
    bool chosen = false;
    QString path;   // full path
    QString title;  // file name shown in the dialog
};

// Where the calibration file dialog starts: the setting "calibrationFolder"
// when it names an existing folder, else the folder of the sample.
QString calibrationFolder(const QString& sampleFile);

// The signal/noise factor of three radio buttons: 1.5 when the first is
// selected (state exactly 1), else 2 when the second is, else 3.
Real noiseFactorOf(int first, int second);

// A dialog field as a Real; false for anything that is not a number or
// lies beyond the range of a Real.
bool fieldValue(const QString& text, Real& out);

// The calibration model kept for a sample: `calibration.model` of its
// ".setx" ("" when it keeps none, so the calibration's own choice applies).
std::string sampleCalibrationModel(const QString& rawFile);
// Sets (a model name) or removes ("") that choice; throws
// files::FileError.
void saveSampleCalibrationModel(const QString& rawFile, const std::string& model);
// Index of the model choice of dialog 130: 0 for "" (as saved with the
// calibration), 1.. for the models in the order of resources::calibrationModelNames.
int calibrationModelIndex(const std::string& model);
std::string calibrationModelOfIndex(int index);

class ConcParameterDialog : public platform::ui::Dialog {
public:
    ConcParameterDialog(QWidget* parent, int languageOffset, QString rawFile, CalibrationChoice& calibration);

    // Valid once the dialog ended with OK.
    const ConcentrationParameters& values() const { return values_; }
    Real noiseFactor() const { return factor_; }

protected:
    void setupWindow() override;
    bool canClose() override;
    void onCommand(int id) override;

private:
    void chooseCalibrationFile();

    QString rawFile_;
    CalibrationChoice& calibration_;
    ConcentrationParameters values_;
    Real factor_ = 1.5;
};

class LallsParameterDialog : public platform::ui::Dialog {
public:
    LallsParameterDialog(QWidget* parent, int languageOffset, QString rawFile);

    const LallsParameters& values() const { return values_; }
    Real noiseFactor() const { return factor_; }

protected:
    void setupWindow() override;
    bool canClose() override;
    void onCommand(int id) override;

private:
    QString rawFile_;
    LallsParameters values_;
    Real factor_ = 1.5;
};

}  // namespace elvano::signals::ui
