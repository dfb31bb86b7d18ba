// The message table: every user-facing message of the evaluation and the
// extrapolation runs (errors and the notes of a run) and of the traces the
// signal windows load and save, by id, each with its
// English and German text.  A text holds placeholders %1 .. %9 that the
// arguments of the message fill in; both languages of an id name the same
// placeholders.  A new message gets an id here and one row in the table of
// messages.cpp, in the order of the ids.
//
// The table needs nothing but the standard library, so that the code
// without any Qt (the file family, the numerics) can use it too.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace elvano::resources {

enum class Msg : int {
    // A text made elsewhere in both languages (another error's, a library's).
    Text,
    // Words used as arguments.
    WordLine,
    WordLines,
    // The evaluation run: its input.
    EvalTimeSignalLengths,
    EvalTraceTooLong,
    EvalTraceTooShort,
    EvalFlowRate,
    EvalSnFactor,
    EvalNoCalibration,
    EvalInjectedMass,
    // The library and its steps.
    EvalLibraryFailed,
    EvalStepElutionVolume,
    EvalStepNormalisation,
    EvalStepCalibrationPath,
    EvalStepLallsMasses,
    EvalStepLallsDistribution,
    EvalStepLallsFitRange,
    // Limits, baseline, peak region and cut.
    EvalLimitsOutsideRun,
    EvalNoPeakStart,
    EvalNoPeakEnd,
    EvalNoRise,
    EvalRegionTooSmall,
    EvalRegionTooLarge,
    EvalRegionLengths,
    // The result set and the files the run reads.
    EvalCannotPrepare,
    EvalCalibrationMissing,
    EvalCalibrationTooFewLines,
    EvalSettingsMissing,
    EvalConcentrationNotEvaluated,
    EvalConcentrationMixed,
    EvalFileUnreadable,
    EvalNoPositiveAverages,
    EvalOutOfRange,
    EvalLimitsNotNumbers,
    // The band-broadening correction.
    BroadLibraryFailed,
    BroadStepStandard,
    BroadStepFit,
    BroadStepDeconvolution,
    BroadStepAnalytic,
    BroadSpreadingNotNumber,
    BroadSpreadingNegative,
    BroadCalibrationUnreadable,
    BroadNoStandard,
    BroadDispersity,
    BroadConcentrationOnly,
    BroadScratchFile,
    NamedText,
    // The calibration model of an evaluation.
    ModelFailed,
    ModelUnknown,
    ModelUnknownInFile,
    ModelExponentNotNumber,
    ModelCannotIntegrate,
    // Instrument exports evaluated directly.
    InstrumentNoLallsColumn,
    InstrumentNeedsSettings,
    InstrumentParametersMissing,
    // Runs of calibration standards.
    StdTooFewPoints,
    StdNoRise,
    StdFlowRate,
    StdRunFailed,
    StdNoMp,
    StdFlowRateNumber,
    StdTooFewInUse,
    // Distribution windows.
    MmdCannotOpen,
    MmdTooManyRecords,
    MmdUnreadable,
    MmdNotADistribution,
    MmdTooFewPoints,
    MmdNotWhole,
    MmdTooFewRecords,
    MmdNoAreaComputed,
    MmdNoArea,
    // Baseline models and the bridge under the peak.
    WordLeft,
    WordRight,
    BaselineSegmentFailed,
    BaselineFailed,
    ProblemEmpty,
    ProblemFewAbscissae,
    ProblemNonPositiveY,
    ProblemNonPositiveX,
    ProblemFitFailed,
    ProblemNotEvaluable,
    BridgeFailed,
    // Curve commands and the ASCII export of the data windows.
    ExportCount,
    ExportCannotCreate,
    ExportCannotWrite,
    CurveTooLong,
    CurveNone,
    WordFftSmoothing,
    WordGaussianFit,
    WordZoomWindow,
    CurveNotSmoothed,
    CurveFitFailed,
    ZoomNoPoint,
    // The conversion of a measurement into a ".qzc".
    WordError,
    ImportUnknownFormat,
    ImportUnknownFormatAtLine,
    ImportTooLarge,
    ImportTooLargeCounted,
    ImportSameFile,
    ImportWriteFailed,
    // Instrument exports imported as measurements.
    InstrumentAtLine,
    InstrumentAt,
    InstrumentUnreadable,
    InstrumentFormat,
    InstrumentMapping,
    InstrumentCapacity,
    InstrumentWrite,
    InstrumentRefusalAtLine,
    InstrumentRefusal,
    // Doubts about the peak of a standard.
    DoubtSecondPeak,
    DoubtAtEdge,
    DoubtShoulder,
    DoubtOutOfOrder,
    DoubtAfterLighter,
    DoubtBeforeHeavier,
    // The spreading of the extrapolation against the column's.
    SpreadingComparison,
    SpreadingDiffers,
    // The noise statistics of a sample.
    NoiseNegativeCount,
    NoiseNoCounts,
    NoiseTooManyClasses,
    NoiseTooFewClasses,
    NoiseMissing,
    NoiseUnreadable,
    NoiseEmpty,
    WordLeftSide,
    WordRightSide,
    // The notes of a run.
    NoteDrift,
    NoteSidePeak,
    NoteRegionStartsAtFirst,
    NoteRegionEndsAtLast,
    NoteFitWidened,
    NoteFitSkipped,
    // Which limits the averages were taken over.
    LimitsConcentration,
    LimitsUser,
    LimitsThreshold,
    // The extrapolation run.
    HmmStepFailed,
    HmmStepDesmearing,
    HmmStepResampling,
    HmmStepAreaNormalisation,
    HmmStepExtrapolatedDistribution,
    HmmStepLowMassTail,
    HmmStepSmoothing,
    HmmResultFiles,
    HmmInputMissing,
    HmmTooFewCorrected,
    HmmEluogramFile,
    HmmEluogramTooFew,
    HmmNoArea,
    HmmCorrectedLonger,
    HmmMassNotPositive,
    HmmDistributionFile,
    HmmDistributionTooFew,
    HmmTailNoWidth,
    HmmConstants,
    // The traces of the signal windows (the file named by %1).
    TraceTooManyRecords,
    TraceTooManyPoints,
    TraceTimesNotIncreasing,
    TraceTooFewRecords,
    TraceSignalOutOfRange,
    TraceNotInterpolated,
    TraceFileUnreadable,
    Count  // not a message: the number of ids
};

struct MessageText {
    Msg id;
    const char* english;  // UTF-8
    const char* german;   // UTF-8
};

// The whole table, one row per id in the order of the ids.
std::span<const MessageText> messageTable();

// The text of an id in the language of the offset (0 English, 100 German),
// placeholders unfilled.
const char* messageText(Msg id, int languageOffset);

// An argument of a message: one text for both languages (a number, a path),
// or a text of each language (a word, another message).
struct MessageArg {
    MessageArg(std::string text) : english(text), german(std::move(text)) {}
    MessageArg(const char* text) : MessageArg(std::string(text)) {}
    // An empty German text stands for the English one.
    MessageArg(std::string englishText, std::string germanText)
        : english(std::move(englishText)), german(germanText.empty() ? english : std::move(germanText))
    {
    }
    // The text of a message without placeholders (a word), in both languages.
    static MessageArg word(Msg id);
    // The text in the language of the offset (0 English, 100 German).
    const std::string& text(int languageOffset) const;

    std::string english, german;
};

// A message: its id and its arguments.
struct Message {
    Msg id = Msg::Text;
    std::vector<MessageArg> args;

    // The text in the language of the offset, %1 .. %9 replaced by the
    // arguments (a placeholder without an argument stays as it is).
    std::string text(int languageOffset) const;
};

// The placeholders (1 .. 9) a text names, each once, in increasing order.
std::vector<int> placeholders(const char* text);

}  // namespace elvano::resources
