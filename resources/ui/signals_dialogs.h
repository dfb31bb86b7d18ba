// Dialog templates of the signal windows and of File, Open: the Open Options
// (115 / 215), the parameter dialogs of the concentration signal (130 / 230)
// and of the light-scattering signal (135 / 235), and "Set Limits"
// (117 / 217).  Also the child menu 1000 / 1100 that the data windows show
// in their context menu.
#pragma once

#include "platform/core/resources.h"

namespace elvano::resources::ui {

// Open Options.
constexpr int OpenConcentration = 1013;  // check box "Load Concentration Signal Data"
constexpr int OpenLalls = 1014;          // check box "Load Lalls Signal Data"

// Concentration signal parameters (130).
constexpr int ConcLoopVolume = 110;
constexpr int ConcConcentration = 111;
constexpr int ConcFlowRate = 112;
constexpr int ConcDetectorLag = 113;
constexpr int ConcCalibrationButton = 114;
constexpr int ConcCalibrationTitle = 115;  // read-only
constexpr int ConcSigma15 = 116;
constexpr int ConcSigma2 = 117;
constexpr int ConcSigma3 = 118;
constexpr int ConcCalibrationModel = 119;  // combo box: the calibration model of the sample

// Light-scattering signal parameters (135).
constexpr int LallsConcentration = 108;
constexpr int LallsDndc = 109;
constexpr int LallsLoopVolume = 110;
constexpr int LallsFlowRate = 111;
constexpr int LallsDetectorLag = 112;
constexpr int LallsG0 = 113;
constexpr int LallsAttenuation = 114;
constexpr int LallsRefractiveIndex = 115;
constexpr int LallsA2 = 116;
constexpr int LallsAngle = 117;
constexpr int LallsSigmaL = 118;
constexpr int LallsSigma15 = 120;
constexpr int LallsSigma2 = 121;
constexpr int LallsSigma3 = 122;

// Set Limits: the scroll bars 105..108 (gr1..gr4) and their labels 7001..7004.
constexpr int LimitBar1 = 105;
constexpr int LimitLabel1 = 7001;

const platform::DialogTemplate& openOptionsDialog();     // 115 / 215 "Open Options"
const platform::DialogTemplate& concParameterDialog();   // 130 / 230
const platform::DialogTemplate& lallsParameterDialog();  // 135 / 235
const platform::DialogTemplate& limitsDialog();          // 117 / 217 "Set Limits"

// The child menu of the data windows (1000 English, 1100 German): the
// File, Edit, Options, Math, Baseline and MMD items of the frame menu that a
// data window handles, in the order and with the texts of the frame menu.
platform::MenuTemplate childMenu(int languageOffset);

}  // namespace elvano::resources::ui
