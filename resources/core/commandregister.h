// The command register: every command of the program by name, with the number
// the menus, accelerators and toolbar layouts carry, its menu texts, its
// accelerator keys, its status-strip help text and what it needs of the
// windows to be enabled.
#pragma once

#include <QKeySequence>
#include <cstddef>
#include <vector>

#include "platform/core/resources.h"

namespace elvano::resources {

enum class Command : int {
    // File
    New = 100,
    Open = 4,
    Save = 103,
    SaveAs = 104,
    ImportOld = 10010,
    ImportAscii = 7,
    ImportInstrument = 10011,
    ImportInstrumentFolder = 10012,
    ImportMergeRuns = 10015,
    CalibrationFromStandards = 10013,
    ExportAscii = 31,
    ExportResults = 10014,
    Find = 5,
    GenerateReport = 8,
    Print = 105,
    PrinterSetup = 107,
    Exit = 24340,
    // Edit
    Undo = 24325,
    Cut = 24320,
    Copy = 24321,
    Paste = 24322,
    Clear = 24324,
    Delete = 24323,
    // Options
    DiagramColour = 500,
    BackgroundColour = 503,
    Font = 501,
    Caption = 756,
    PenSize1 = 1001,
    PenSize2 = 1002,
    PenSize3 = 1003,
    PenSize4 = 1004,
    PenSize5 = 1005,
    PenStyleSolid = 1010,
    PenStyleDash = 1011,
    PenStyleDot = 1012,
    PenStyleDashDot = 1013,
    PenStyleDashDotDot = 1014,
    HorizontalToolbar = 210,
    LeftToolbar = 212,
    RightToolbar = 211,
    EnglishMenus = 1020,
    GermanMenus = 1021,
    // Window
    Tile = platform::CmTile,                  // 24336
    Cascade = platform::CmCascade,            // 24337
    ArrangeIcons = platform::CmArrangeIcons,  // 24335
    CloseAll = platform::CmCloseAll,          // 24338
    SaveDesktop = 5001,
    RestoreDesktop = 5002,
    // Calibration (New File and Linear Fit share their number)
    NewCalibrationFile = 101,
    LinearFit = 101,
    Transformation = 106,
    ShowCalibrationFunction = 108,
    PolynomialFit = 109,
    SplineFit = 110,
    LeastSquaresFit = 111,
    ColumnSpreading = 2510,
    // Math
    TTest = 3,
    FTest = 2,
    ChiSquareTest = 47,
    KsTest = 48,
    DriftTest = 49,
    Smoothing = 45,
    GaussianFit = 60,
    // Baseline
    SetMarkers = 717,
    StatisticsCalculation = 46,
    ShowNoiseStatistics = 44,
    // MMD
    StartCalculation = 10,
    LoadMmd = 6,
    GraphicsEditor = 11,
    HmmExtrapolation = 20,
    Shearmode = 21,
    // Data
    LoadDatabase = 301,
    SaveDatabase = 1205,
    CloseDatabase = 102,
    Append = 1201,
    Insert = 1202,
    DeleteRecord = 1203,
    Pack = 1204,
    Structure = 1206,
    GoTo = 1207,
    GotoPrior = 1208,
    GotoNext = 1209,
    GotoFirst = 1210,
    GotoLast = 1211,
    FindRecord = 1212,
    // ?
    HelpIndex = 141,
    TopicSearch = 142,
    Glossary = 143,
    UsingHelp = 144,
    Handbook = 9,
    About = 145,
    // Commands without a menu item: the toolbar's question mark (also the
    // Help button of the dialogs) and its "M", the cell cursor of the
    // database window, the curve tools of the charts and one that does nothing.
    Help = 998,
    EvaluateSignal = 1,
    NextField = 1301,
    PriorField = 1302,
    LineDown = 1303,
    LineUp = 1304,
    PageDown = 1305,
    PageUp = 1306,
    ScrollRight = 1307,
    ScrollLeft = 1308,
    CurveTool1 = 61,
    CurveTool2 = 62,
    CurveTool3 = 63,
    CurveTool4 = 64,
    NoAction = 23,  // accepted and ignored by the extrapolation window
};

constexpr int number(Command c) { return static_cast<int>(c); }

// What a command needs to be enabled: any one of these bits among what the
// active window offers (MdiChild::commandOffers) or what an open window offers
// while it is open (MdiChild::standingOffers).  A command that needs nothing
// is not set by the window state (its item keeps what the menu or its own
// window gives it).
namespace need {
inline constexpr unsigned Markers = 1u << 0;           // baseline markers on an editable curve
inline constexpr unsigned Smoothing = 1u << 1;         // FFT smoothing of the curve
inline constexpr unsigned Statistics = 1u << 2;        // the statistics calculation of the curve
inline constexpr unsigned CurveAnalysis = 1u << 3;     // Gaussian fit and noise statistics of the curve
inline constexpr unsigned Calculation = 1u << 4;       // a signal to evaluate
inline constexpr unsigned Chart = 1u << 5;             // diagram colours, font, pen sizes
inline constexpr unsigned ThinPen = 1u << 6;           // pen styles: the pen is one unit wide
inline constexpr unsigned Copy = 1u << 7;              // a chart to copy
inline constexpr unsigned Save = 1u << 8;              // data to save
inline constexpr unsigned Print = 1u << 9;             // a chart to print
inline constexpr unsigned PrinterSetup = 1u << 10;     // a printer to set up
inline constexpr unsigned ImportOld = 1u << 11;        // the old import into the window
inline constexpr unsigned ExportAscii = 1u << 12;      // data to export as text
inline constexpr unsigned Caption = 1u << 13;          // chart captions to edit
inline constexpr unsigned Clipboard = 1u << 14;        // cut, copy, paste, clear, delete, undo
inline constexpr unsigned ChiSquare = 1u << 15;        // the chi-square test
inline constexpr unsigned Tests = 1u << 16;            // the t, F, Kolmogorov-Smirnov and drift tests
inline constexpr unsigned Records = 1u << 17;          // a database table to move in, search and inspect
inline constexpr unsigned RecordEditing = 1u << 18;    // a database table that may be written
inline constexpr unsigned DatabaseOpen = 1u << 19;     // a database window is open
inline constexpr unsigned CurveTools = 1u << 20;       // the chart's curve tools
inline constexpr unsigned CalibrationFits = 1u << 21;  // a calibration window is open: its fits
inline constexpr unsigned Results = 1u << 22;          // an evaluation's results to export

// The whole curve menu of an editable curve.
inline constexpr unsigned Curve = Markers | Smoothing | Statistics | CurveAnalysis;
}  // namespace need

struct CommandInfo {
    Command command;
    std::vector<platform::Tr> texts;  // menu texts (two items share 101); the name for commands without an item
    std::vector<QKeySequence> keys;   // accelerators
    int help = 0;                     // status-strip help text number (helptexts.h; 0: none)
    unsigned needs = 0;               // need:: bits
};

// Every command, in menu order, then the commands without a menu item.
const std::vector<CommandInfo>& commandRegister();
// The entry of a command number; null for numbers that are no command.
const CommandInfo* commandInfo(int number);
inline const CommandInfo* commandInfo(Command c) { return commandInfo(number(c)); }
// The menu text of a command (`item`: which of its menu items).
const platform::Tr& menuText(Command c, std::size_t item = 0);
// Commands that need any of these bits.
std::vector<Command> commandsNeeding(unsigned needs);

}  // namespace elvano::resources
