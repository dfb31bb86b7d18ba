// Dialog templates of the import of instrument text exports and of the
// calibration from standard runs.
#pragma once

#include "platform/core/resources.h"

namespace elvano::resources {

// The preview of an instrument export (160 / 260).
constexpr int ImpLines = 1601;    // the first lines as read
constexpr int ImpSummary = 1602;  // layout, rows, columns
constexpr int ImpColumns = 1603;  // the columns found
constexpr int ImpTime = 1604;     // time column
constexpr int ImpTimeUnit = 1605;
constexpr int ImpConc = 1606;  // concentration column
constexpr int ImpConcUnit = 1607;
constexpr int ImpLalls = 1608;  // light-scattering column (or none)
constexpr int ImpLallsUnit = 1609;
constexpr int ImpTarget = 1610;  // what will be written
const platform::DialogTemplate& instrumentImportDialog();

// The calibration from standard runs (161 / 261).
constexpr int StdRuns = 1611;     // the runs with Mp, apex, volume, doubts
constexpr int StdMp = 1612;       // Mp of the selected run
constexpr int StdSetMp = 1613;    // button: take the Mp
constexpr int StdExclude = 1614;  // check: leave the selected run out
constexpr int StdFrom = 1615;     // search from (min)
constexpr int StdTo = 1616;       // search to (min)
constexpr int StdFlow = 1617;     // flow rate ml/min
constexpr int StdLag = 1618;      // detector lag ul
constexpr int StdLocate = 1619;   // button: find the apexes again
constexpr int StdDoubts = 1620;   // the doubts of the selected run
constexpr int StdFit = 1621;      // the fitted line and its quality
constexpr int StdAdd = 1622;      // button: add runs
const platform::DialogTemplate& standardCalibrationDialog();

// Two single-detector runs merged (162 / 262).
constexpr int MrgConcFile = 1631;  // the concentration run
constexpr int MrgConc = 1632;      // its detector column
constexpr int MrgConcUnit = 1633;
constexpr int MrgLallsFile = 1634;  // the light-scattering run
constexpr int MrgLalls = 1635;      // its detector column
constexpr int MrgLallsUnit = 1636;
constexpr int MrgOffset = 1637;   // detector offset in min
constexpr int MrgPreview = 1638;  // button: merge again with the fields
constexpr int MrgSummary = 1639;  // points merged, target
const platform::DialogTemplate& mergeRunsDialog();

}  // namespace elvano::resources
