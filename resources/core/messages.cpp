/*
 * Turns a message id and its arguments into the English or German sentence a user reads. The texts
 * sit in one constant table, and the value of the id is the row index, so the order of the rows is
 * part of the lookup. Message::text fetches the raw text through messageText and replaces %1 to %9
 * by the arguments, which carry their own text in both languages. The language is passed along as
 * an offset and is not stored, so one message can be shown in either language. messageTable and
 * placeholders make the rows and the placeholder rule available to callers that check the texts.
 */
#include "resources/core/messages.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace elvano::resources {

namespace {

// One row per id, in the order of the ids (checked by the test of the
// table).
constexpr std::array<MessageText, static_cast<std::size_t>(Msg::Count)> Table{{
    {Msg::Text, "%1", "%1"},
    {Msg::WordLine, "line", "Zeile"},
    {Msg::WordLines, "lines", "Zeilen"},

    {Msg::EvalTimeSignalLengths, "The time and signal arrays differ in length.",
     "Zeit- und Signaldaten sind verschieden lang."},
    {Msg::EvalTraceTooLong, "The trace holds more than 5000 points.", "Das Signal hat mehr als 5000 Punkte."},
    {Msg::EvalTraceTooShort, "The trace holds only %1 points; the noise level needs at least %2.",
     "Das Signal hat nur %1 Punkte; das Rauschniveau braucht mindestens %2."},
    {Msg::EvalFlowRate, "The flow rate must be greater than 0.", "Der Durchfluß muß größer als 0 sein."},
    {Msg::EvalSnFactor, "The signal/noise factor must be greater than 0.",
     "Der Signal/Rausch-Faktor muß größer als 0 sein."},
    {Msg::EvalNoCalibration, "No calibration file has been chosen.", "Es ist keine Kalibrierdatei gewählt worden !"},
    {Msg::EvalInjectedMass, "The injected mass (loop volume times concentration) must be greater than 0.",
     "Die injizierte Masse (Loop Volumen mal Konzentration) muß größer als 0 sein."},

    {Msg::EvalLibraryFailed, "The %1 failed: %2", "Die Auswertungsbibliothek meldet einen Fehler (%1): %2"},
    {Msg::EvalStepElutionVolume, "conversion to elution volume", "Umrechnung in das Elutionsvolumen"},
    {Msg::EvalStepNormalisation, "normalisation to the injected mass", "Normierung auf die injizierte Masse"},
    {Msg::EvalStepCalibrationPath, "calibration-path evaluation", "Auswertung über die Kalibrierung"},
    {Msg::EvalStepLallsMasses, "light-scattering molar mass calculation", "Berechnung der Lichtstreu-Molmassen"},
    {Msg::EvalStepLallsDistribution, "light-scattering distribution", "Lichtstreu-Verteilung"},
    {Msg::EvalStepLallsFitRange, "light-scattering fit range", "Lichtstreu-Fitbereich"},

    {Msg::EvalLimitsOutsideRun,
     "The peak limits %1 .. %2 ml must lie within the run (%3 .. %4 ml), the start before the end.",
     "Die Peakgrenzen %1 .. %2 ml müssen im Lauf liegen (%3 .. %4 ml), der Anfang vor dem Ende."},
    {Msg::EvalNoPeakStart,
     "The signal does not fall to the threshold on the left side of the peak maximum at %1 ml: the peak has no "
     "clear start.  Measure a longer baseline before the peak.",
     "Das Signal fällt links vom Peakmaximum bei %1 ml nicht bis zur Schwelle: der Peak hat keinen klaren Anfang.  "
     "Messen Sie eine längere Grundlinie vor dem Peak."},
    {Msg::EvalNoPeakEnd,
     "The signal does not fall to the threshold on the right side of the peak maximum at %1 ml: the peak has no "
     "clear end.  Measure a longer baseline after the peak.",
     "Das Signal fällt rechts vom Peakmaximum bei %1 ml nicht bis zur Schwelle: der Peak hat kein klares Ende.  "
     "Messen Sie eine längere Grundlinie nach dem Peak."},
    {Msg::EvalNoRise,
     "The peak does not rise above the threshold (%1): there are no peak limits.  Choose a smaller signal/noise "
     "factor.",
     "Der Peak steigt nicht über die Schwelle (%1): es gibt keine Peakgrenzen.  Wählen Sie einen kleineren "
     "Signal/Rausch-Faktor."},
    {Msg::EvalRegionTooSmall, "The peak region holds fewer than two points.",
     "Der Peakbereich enthält weniger als zwei Punkte."},
    {Msg::EvalRegionTooLarge, "The peak region holds %1 points; the evaluation takes at most 1000.",
     "Der Peakbereich enthält %1 Punkte; die Auswertung nimmt höchstens 1000."},
    {Msg::EvalRegionLengths, "The volume, signal and baseline arrays differ in length.",
     "Volumen, Signal und Grundlinie sind verschieden lang."},

    {Msg::EvalCannotPrepare, "The result files of %1 cannot be prepared: %2.",
     "Die Ergebnisdateien von %1 können nicht vorbereitet werden: %2."},
    {Msg::EvalCalibrationMissing, "The calibration file %1 does not exist.", "Die Kalibrierdatei %1 existiert nicht."},
    {Msg::EvalCalibrationTooFewLines,
     "The calibration file %1 holds %2 %3; a calibration needs at least two standards.\n"
     "Choose another calibration file in the parameter dialog, or make one in the calibration window.",
     "Die Kalibrierdatei %1 enthält %2 %3; eine Kalibrierung braucht mindestens zwei Standards.\n"
     "Wählen Sie im Parameterdialog eine andere Kalibrierdatei, oder erstellen Sie eine im Kalibrierfenster."},
    {Msg::EvalSettingsMissing, "The run settings file %1 does not exist.", "Die Einstellungsdatei %1 existiert nicht."},
    {Msg::EvalConcentrationNotEvaluated,
     "The concentration signal of this sample has not been evaluated yet (%1 is missing); evaluate it first.",
     "Sie haben für dieses Sample noch kein Konzentrationssignal berechnet (%1 fehlt) !"},
    {Msg::EvalConcentrationMixed,
     "The results of the concentration evaluation of this sample do not come from one evaluation (%1); evaluate "
     "the concentration signal again.",
     "Die Ergebnisse der Konzentrationsauswertung dieses Samples stammen nicht aus einer Auswertung (%1); "
     "berechnen Sie das Konzentrationssignal neu."},
    {Msg::EvalFileUnreadable, "The file %1 cannot be read: %2.", "Die Datei %1 kann nicht gelesen werden: %2."},
    {Msg::EvalNoPositiveAverages, "The evaluation gives no positive molar mass averages.",
     "Die Auswertung ergibt keine positiven Molmassenmittelwerte."},
    {Msg::EvalOutOfRange, "A value of the evaluation lies outside the range of numbers that can be stored.",
     "Ein Wert der Auswertung liegt außerhalb des darstellbaren Zahlenbereichs."},
    {Msg::EvalLimitsNotNumbers,
     "The peak limits \"%1\" and \"%2\" are not two volumes in ml with the start before the end.",
     "Die Peakgrenzen \"%1\" und \"%2\" sind keine zwei Volumina in ml mit dem Anfang vor dem Ende."},

    {Msg::BroadLibraryFailed, "The band-broadening %1 failed: %2",
     "Die Bandverbreiterungs-Korrektur meldet einen Fehler (%1): %2"},
    {Msg::BroadStepStandard, "measurement of the standard", "Messung des Standards"},
    {Msg::BroadStepFit, "fit of the spreading", "Anpassung der Verbreiterung"},
    {Msg::BroadStepDeconvolution, "deconvolution", "Entfaltung"},
    {Msg::BroadStepAnalytic, "analytic correction", "analytische Korrektur"},
    {Msg::BroadSpreadingNotNumber, "The spreading %1 = \"%2\" beside %3 is not a number.",
     "Die Verbreiterung %1 = \"%2\" neben %3 ist keine Zahl."},
    {Msg::BroadSpreadingNegative, "The spreading beside %1 is negative.", "Die Verbreiterung neben %1 ist negativ."},
    {Msg::BroadCalibrationUnreadable, "The calibration cannot be read: %1",
     "Die Kalibrierung kann nicht gelesen werden: %1"},
    {Msg::BroadNoStandard, "No run of a standard is given.", "Es ist kein Lauf eines Standards angegeben."},
    {Msg::BroadDispersity, "The dispersity Mw/Mn of the standards must be 1 or more.",
     "Die Uneinheitlichkeit Mw/Mn der Standards muß mindestens 1 sein."},
    {Msg::BroadConcentrationOnly, "The band-broadening correction works on the concentration path.",
     "Die Bandverbreiterungs-Korrektur arbeitet auf dem Konzentrationspfad."},
    {Msg::BroadScratchFile, "The band-broadening correction cannot write its scratch file: %1",
     "Die Bandverbreiterungs-Korrektur kann ihre Hilfsdatei nicht schreiben: %1"},
    {Msg::NamedText, "%1: %2", "%1: %2"},
    {Msg::ModelFailed, "The evaluation through the calibration model failed: %1",
     "Die Auswertung mit dem Kalibriermodell ist nicht möglich: %1"},
    {Msg::ModelUnknown, "The calibration model \"%1\" is unknown (linear, poly2..poly7, spline).",
     "Das Kalibriermodell \"%1\" ist unbekannt (linear, poly2..poly7, spline)."},
    {Msg::ModelUnknownInFile, "%1: the calibration model \"%2\" is unknown (linear, poly2..poly7, spline).",
     "%1: das Kalibriermodell \"%2\" ist unbekannt (linear, poly2..poly7, spline)."},
    {Msg::ModelExponentNotNumber, "%1: the Mark-Houwink exponent \"%2\" is not a number.",
     "%1: der Mark-Houwink-Exponent \"%2\" ist keine Zahl."},
    {Msg::ModelCannotIntegrate, "The normalised eluogram cannot be integrated: %1",
     "Das normierte Elugramm kann nicht integriert werden: %1"},
    {Msg::InstrumentNoLallsColumn, "The file %1 has no light-scattering column in the chosen mapping.",
     "Die Datei %1 hat in der gewählten Zuordnung keine Streulichtspalte."},
    {Msg::InstrumentNeedsSettings, "The light-scattering evaluation of %1 needs its run settings %2.",
     "Die Streulichtauswertung von %1 braucht die Messparameter %2."},
    {Msg::InstrumentParametersMissing,
     "Run parameters of %1 are missing: %2; there is no %3 beside it and neither the options nor the file's header "
     "give them.",
     "Für %1 fehlen Messparameter: %2; neben der Datei liegt kein %3, und weder die Optionen noch der Dateikopf "
     "nennen sie."},

    {Msg::StdTooFewPoints, "the searched part of the run holds fewer than seven points",
     "der durchsuchte Teil des Laufs enthält weniger als sieben Punkte"},
    {Msg::StdNoRise, "no point of the searched part rises above the baseline",
     "kein Punkt des durchsuchten Teils liegt über der Basislinie"},
    {Msg::StdFlowRate, "the flow rate must be greater than 0", "der Fluss muss größer als 0 sein"},
    {Msg::StdRunFailed, "%1 (%2): %3", "%1 (%2): %3"},
    {Msg::StdNoMp, "%1 (%2) has no Mp", "%1 (%2) hat kein Mp"},
    {Msg::StdFlowRateNumber, "The flow rate must be a number greater than 0.",
     "Der Fluss muss eine Zahl größer als 0 sein."},
    {Msg::StdTooFewInUse, "fewer than two standards are in use", "weniger als zwei Standards sind in Gebrauch"},

    {Msg::MmdCannotOpen, "The file %1 cannot be opened.", "Die Datei %1 kann nicht geöffnet werden."},
    {Msg::MmdTooManyRecords, "The file %1 holds more than %2 records; a distribution window shows at most %2.",
     "Die Datei %1 enthält mehr als %2 Datensätze; ein Verteilungsfenster zeigt höchstens %2."},
    {Msg::MmdUnreadable, "The file %1 could not be read: %2.", "Die Datei %1 konnte nicht gelesen werden: %2."},
    {Msg::MmdNotADistribution, "The file %1 holds values that are no molar mass distribution.",
     "Die Datei %1 enthält Werte, die keine Molmassenverteilung sind."},
    {Msg::MmdTooFewPoints, "The distribution in %1 has %2 points; at least %3 are needed to show it.",
     "Die Verteilung in %1 hat %2 Punkte; mindestens %3 werden für die Darstellung gebraucht."},
    {Msg::MmdNotWhole, "The distribution %1 cannot be shown: %2.  Evaluate the sample again.",
     "Die Verteilung %1 kann nicht gezeigt werden: %2.  Werten Sie das Sample neu aus."},
    {Msg::MmdTooFewRecords, "The file %1 holds %2 records; a molar mass distribution needs at least %3.",
     "Die Datei %1 enthält %2 Datensätze; eine Molmassenverteilung braucht mindestens %3."},
    {Msg::MmdNoAreaComputed, "The area of the distribution in %1 cannot be computed (%2).",
     "Die Fläche der Verteilung in %1 kann nicht berechnet werden (%2)."},
    {Msg::MmdNoArea, "The distribution in %1 has no area and cannot be normalised.",
     "Die Verteilung in %1 hat keine Fläche und kann nicht normiert werden."},

    {Msg::WordLeft, "left", "linke"},
    {Msg::WordRight, "right", "rechte"},
    {Msg::BaselineSegmentFailed, "The %1 baseline segment cannot be fitted with the model \"%2\": %3.",
     "Das %1 Grundliniensegment kann nicht mit dem Modell \"%2\" angepasst werden: %3."},
    {Msg::BaselineFailed, "The baseline cannot be fitted with the model \"%1\": %2.",
     "Die Grundlinie kann nicht mit dem Modell \"%1\" angepasst werden: %2."},
    {Msg::ProblemEmpty, "it holds no points", "es enthält keine Punkte"},
    {Msg::ProblemFewAbscissae, "it needs at least %1 points with different abscissae",
     "es braucht mindestens %1 Punkte mit verschiedenen Abszissen"},
    {Msg::ProblemNonPositiveY, "it holds a signal value of 0 or below, which has no logarithm",
     "es enthält einen Signalwert von 0 oder kleiner, der keinen Logarithmus hat"},
    {Msg::ProblemNonPositiveX, "it holds an abscissa of 0 or below, which has no logarithm",
     "es enthält eine Abszisse von 0 oder kleiner, die keinen Logarithmus hat"},
    {Msg::ProblemFitFailed, "the fit failed (%1)", "die Anpassung ist fehlgeschlagen (%1)"},
    {Msg::ProblemNotEvaluable, "the fitted curve has no value at %1", "die angepasste Kurve hat keinen Wert bei %1"},
    {Msg::BridgeFailed, "The baseline under the peak cannot be built (%1).",
     "Die Grundlinie unter dem Peak kann nicht gebildet werden (%1)."},

    {Msg::ExportCount, "The curve holds %1 points; an export takes 0 to %2.",
     "Die Kurve hat %1 Punkte; ein Export nimmt 0 bis %2."},
    {Msg::ExportCannotCreate, "The file %1 could not be created: %2", "Die Datei %1 konnte nicht angelegt werden: %2"},
    {Msg::ExportCannotWrite, "The file %1 could not be written: %2",
     "Die Datei %1 konnte nicht geschrieben werden: %2"},
    {Msg::CurveTooLong, "%1: the curve holds %2 points; at most %3 are possible.",
     "%1: die Kurve hat %2 Punkte; höchstens %3 sind möglich."},
    {Msg::CurveNone, "%1: the window has no curve.", "%1: das Fenster hat keine Kurve."},
    {Msg::WordFftSmoothing, "FFT smoothing", "FFT-Glättung"},
    {Msg::WordGaussianFit, "Gaussian fit", "Gauß-Anpassung"},
    {Msg::WordZoomWindow, "Zoom window", "Zoomfenster"},
    {Msg::CurveNotSmoothed, "The curve could not be smoothed: %1", "Die Kurve konnte nicht geglättet werden: %1"},
    {Msg::CurveFitFailed, "The Gaussian fit failed: %1", "Die Gauß-Anpassung ist fehlgeschlagen: %1"},
    {Msg::ZoomNoPoint, "A zoom window needs at least one point.", "Ein Zoomfenster braucht mindestens einen Punkt."},

    {Msg::WordError, "Error", "Fehler"},
    {Msg::ImportUnknownFormat,
     "Unknown File Format !\n\nEvery line must hold three numbers separated by blanks: time in min, concentration "
     "signal and light-scattering signal in mV.",
     "Unbekanntes Datei Format!\n\nJede Zeile muss drei durch Leerzeichen getrennte Zahlen enthalten: Zeit in min, "
     "Konzentrations- und Streulichtsignal in mV."},
    {Msg::ImportUnknownFormatAtLine,
     "Unknown File Format !\n\nLine %1 is not a measurement line.\nEvery line must hold three numbers separated by "
     "blanks: time in min, concentration signal and light-scattering signal in mV.",
     "Unbekanntes Datei Format!\n\nZeile %1 ist keine Messzeile.\nJede Zeile muss drei durch Leerzeichen getrennte "
     "Zahlen enthalten: Zeit in min, Konzentrations- und Streulichtsignal in mV."},
    {Msg::ImportTooLarge,
     "The file holds more than %1 measurement lines; at most %1 can be converted. No file was written.",
     "Die Datei enthält mehr als %1 Messzeilen; es können höchstens %1 konvertiert werden. Es wurde keine Datei "
     "geschrieben."},
    {Msg::ImportTooLargeCounted,
     "The file holds %1 measurement lines; at most %2 can be converted. No file was written.",
     "Die Datei enthält %1 Messzeilen; es können höchstens %2 konvertiert werden. Es wurde keine Datei geschrieben."},
    {Msg::ImportSameFile, "The file already has the extension .qzc and would be overwritten by the conversion.",
     "Die Datei hat schon die Endung .qzc und würde beim Konvertieren überschrieben."},
    {Msg::ImportWriteFailed, "The file %1 could not be written (%2).",
     "Die Datei %1 konnte nicht geschrieben werden (%2)."},

    {Msg::InstrumentAtLine, "%1: line %2: %3", "%1: Zeile %2: %3"},
    {Msg::InstrumentAt, "%1: %2", "%1: %2"},
    {Msg::InstrumentUnreadable, "The file cannot be read.", "Die Datei kann nicht gelesen werden."},
    {Msg::InstrumentFormat, "The file is not laid out as expected.", "Die Datei hat nicht die erwartete Form."},
    {Msg::InstrumentMapping, "The column mapping does not fit the file.",
     "Die Spaltenzuordnung passt nicht zur Datei."},
    {Msg::InstrumentCapacity, "The file holds too many sampling points.", "Die Datei enthält zu viele Messpunkte."},
    {Msg::InstrumentWrite, "The measurement file could not be written.",
     "Die Messdatei konnte nicht geschrieben werden."},
    {Msg::InstrumentRefusalAtLine, "%1\n\n%2, line %3:\n%4\n\nNo file was written.",
     "%1\n\n%2, Zeile %3:\n%4\n\nEs wurde keine Datei geschrieben."},
    {Msg::InstrumentRefusal, "%1\n\n%2:\n%3\n\nNo file was written.",
     "%1\n\n%2:\n%3\n\nEs wurde keine Datei geschrieben."},

    {Msg::DoubtSecondPeak, "a second peak of %1 of the first one's height",
     "ein zweiter Peak mit %1 der Höhe des ersten"},
    {Msg::DoubtAtEdge, "the peak lies at the edge of the run", "der Peak liegt am Rand des Laufs"},
    {Msg::DoubtShoulder, "the peak has a shoulder", "der Peak hat eine Schulter"},
    {Msg::DoubtOutOfOrder, "the peak is out of the order of the molar masses",
     "der Peak passt nicht in die Reihenfolge der Molmassen"},
    {Msg::DoubtAfterLighter, "the peak elutes after the lighter standard %1",
     "der Peak eluiert nach dem leichteren Standard %1"},
    {Msg::DoubtBeforeHeavier, "the peak elutes before the heavier standard %1",
     "der Peak eluiert vor dem schwereren Standard %1"},
    {Msg::SpreadingComparison,
     "Band broadening sigma: %1 ml from the extrapolation (DESMEAR_SAMPLE), %2 ml of the column set at %3 ml.",
     "Bandverbreiterung sigma: %1 ml aus der Extrapolation (DESMEAR_SAMPLE), %2 ml der Säulen bei %3 ml."},
    {Msg::SpreadingDiffers,
     "The two differ by more than a third: the extrapolation does not correct the spreading of the columns.  The "
     "corrected averages of the concentration evaluation are shown in the results of the eluogram.",
     "Die beiden unterscheiden sich um mehr als ein Drittel: die Extrapolation korrigiert nicht die Verbreiterung der "
     "Säulen.  Die korrigierten Mittelwerte der Konzentrationsauswertung stehen in der Ergebnisanzeige des "
     "Eluogramms."},

    {Msg::NoiseNegativeCount, "class %1 holds a negative count", "Klasse %1 enthält eine negative Anzahl"},
    {Msg::NoiseNoCounts, "the histogram holds no counts", "das Histogramm enthält keine Zählungen"},
    {Msg::NoiseTooManyClasses, "more than 100 classes", "mehr als 100 Klassen"},
    {Msg::NoiseTooFewClasses, "fewer than 2 classes", "weniger als 2 Klassen"},
    {Msg::NoiseMissing, "You have not calculated the Noise Statistics for this Sample yet!",
     "Sie haben für dieses Sample noch keine Rausch-Statistik berechnet !"},
    {Msg::NoiseUnreadable, "The Noise Statistics file %1 of this Sample cannot be read!",
     "Die Rausch-Statistik-Datei %1 dieses Samples kann nicht gelesen werden !"},
    {Msg::NoiseEmpty, "The Noise Statistics of the %1 side of this Sample hold no counted points!",
     "Die Rausch-Statistik der %1 Seite dieses Samples enthält keine gezählten Punkte !"},
    {Msg::WordLeftSide, "left", "linken"},
    {Msg::WordRightSide, "right", "rechten"},

    {Msg::NoteDrift,
     "The baseline drifts from %1 at the start to %2 at the end of the run; the threshold is measured from the "
     "straight line through both ends.",
     "Die Grundlinie driftet von %1 am Anfang bis %2 am Ende des Laufs; die Schwelle wird von der Geraden durch "
     "beide Enden gemessen."},
    {Msg::NoteSidePeak,
     "A further peak lies beyond the peak limits at %1 ml (maximum at %2 ml), %3 % of the whole area; it is not "
     "evaluated.  Set the peak limits to include it.",
     "Ein weiterer Peak liegt außerhalb der Peakgrenzen bei %1 ml (Maximum bei %2 ml), %3 % der ganzen Fläche; er "
     "wird nicht ausgewertet.  Setzen Sie die Peakgrenzen so, dass er eingeschlossen ist."},
    {Msg::NoteRegionStartsAtFirst,
     "Left of the peak start fewer than five points lie on or below the baseline; the peak region starts at the "
     "first point of the trace (%1 ml).",
     "Links vom Peakanfang liegen weniger als fünf Punkte auf oder unter der Grundlinie; der Peakbereich beginnt "
     "beim ersten Punkt des Signals (%1 ml)."},
    {Msg::NoteRegionEndsAtLast,
     "Right of the peak end fewer than five points lie on or below the baseline; the peak region ends at the last "
     "point of the trace (%1 ml).",
     "Rechts vom Peakende liegen weniger als fünf Punkte auf oder unter der Grundlinie; der Peakbereich endet beim "
     "letzten Punkt des Signals (%1 ml)."},
    {Msg::NoteFitWidened,
     "Fewer than three points lie between the light-scattering and the concentration maximum; the line ln M(v) is "
     "fitted over %1 ml (%2 points) around both maxima.",
     "Zwischen dem Lichtstreu- und dem Konzentrationsmaximum liegen weniger als drei Punkte; die Gerade ln M(v) "
     "wird über %1 ml (%2 Punkte) um beide Maxima gelegt."},
    {Msg::NoteFitSkipped,
     "%1 point(s) of the fit range %2 ml have no molar mass (a signal not above 0) and are left out of the line "
     "fit.",
     "%1 Punkt(e) des Fitbereichs %2 ml haben keine Molmasse (ein Signal nicht über 0) und gehen nicht in die "
     "Geradenanpassung ein."},

    {Msg::LimitsConcentration, "averages over the peak limits of the concentration evaluation, %1",
     "Mittelwerte über die Peakgrenzen der Konzentrationsauswertung, %1"},
    {Msg::LimitsUser, "averages over the peak limits set, %1", "Mittelwerte über die gesetzten Peakgrenzen, %1"},
    {Msg::LimitsThreshold, "averages over the peak limits of this signal, %1",
     "Mittelwerte über die Peakgrenzen dieses Signals, %1"},

    {Msg::HmmStepFailed, "%1: %2", "%1: %2"},
    {Msg::HmmStepDesmearing, "desmearing", "Entschmierung"},
    {Msg::HmmStepResampling, "resampling", "Umrechnung auf das Raster des Eluogramms"},
    {Msg::HmmStepAreaNormalisation, "area normalisation", "Flächennormierung"},
    {Msg::HmmStepExtrapolatedDistribution, "extrapolated distribution", "extrapolierte Verteilung"},
    {Msg::HmmStepLowMassTail, "low-molar-mass tail", "niedermolekularer Ausläufer"},
    {Msg::HmmStepSmoothing, "smoothing", "Glättung"},
    {Msg::HmmResultFiles, "result files: %1", "Ergebnisdateien: %1"},
    {Msg::HmmInputMissing, "desmearing: the file %1 is missing", "Entschmierung: die Datei %1 fehlt"},
    {Msg::HmmTooFewCorrected, "desmearing: the corrected trace has too few points (%1)",
     "Entschmierung: das korrigierte Signal hat zu wenige Punkte (%1)"},
    {Msg::HmmEluogramFile, "eluogram file: %1", "Eluogrammdatei: %1"},
    {Msg::HmmEluogramTooFew, "eluogram file %1: too few records (%2)", "Eluogrammdatei %1: zu wenige Datensätze (%2)"},
    {Msg::HmmNoArea, "area normalisation: the curve has no area", "Flächennormierung: die Kurve hat keine Fläche"},
    {Msg::HmmCorrectedLonger, "desmearing: the corrected trace is longer than the eluogram",
     "Entschmierung: das korrigierte Signal ist länger als das Eluogramm"},
    {Msg::HmmMassNotPositive, "extrapolated distribution: a molar mass is not positive",
     "extrapolierte Verteilung: eine Molmasse ist nicht positiv"},
    {Msg::HmmDistributionFile, "distribution file: %1", "Verteilungsdatei: %1"},
    {Msg::HmmDistributionTooFew, "distribution file %1: too few records (%2)",
     "Verteilungsdatei %1: zu wenige Datensätze (%2)"},
    {Msg::HmmTailNoWidth, "low-molar-mass tail: the fitted peak has no width",
     "niedermolekularer Ausläufer: der angepasste Peak hat keine Breite"},
    {Msg::HmmConstants, "desmearing constants: %1", "Entschmierungskonstanten: %1"},
    {Msg::TraceTooManyRecords, "The file %1 holds %2 records; a signal window can load at most %3.",
     "Die Datei %1 enthält %2 Datensätze; ein Signalfenster kann höchstens %3 laden."},
    {Msg::TraceTooManyPoints, "The signal of %1 would take more than %2 points; a curve holds at most %2 points.",
     "Das Signal von %1 ergäbe mehr als %2 Punkte; eine Kurve fasst höchstens %2 Punkte."},
    {Msg::TraceTimesNotIncreasing, "In %1 the time does not increase at record %2.",
     "In %1 steigt die Zeit bei Datensatz %2 nicht an."},
    {Msg::TraceTooFewRecords, "%1 holds too few records; at least two points are needed.",
     "%1 enthält zu wenige Datensätze; mindestens zwei Punkte werden gebraucht."},
    {Msg::TraceSignalOutOfRange, "The signal of %1 lies outside the range a signal window can show (%2 mV).",
     "Das Signal von %1 liegt außerhalb des darstellbaren Bereichs (%2 mV)."},
    {Msg::TraceNotInterpolated, "The signal of %1 could not be interpolated:\n%2",
     "Das Signal von %1 konnte nicht interpoliert werden:\n%2"},
    {Msg::TraceFileUnreadable, "The file %1 could not be read or written:\n%2",
     "Die Datei %1 konnte nicht gelesen oder geschrieben werden:\n%2"},
}};

// A placeholder is a percent sign directly followed by one digit from 1 to 9. The second character
// is read only when the first is '%', and then at least the closing zero byte is there, so a text
// ending in '%' is not read past its end. A lone percent sign needs no escape as long as no such
// digit follows it: in "%3 % of the whole area" only the %3 counts. There is no two-digit form, so
// "%12" means argument 1 followed by the character 2.
bool isPlaceholder(const char* p) { return p[0] == '%' && p[1] >= '1' && p[1] <= '9'; }

}  // namespace

// A read-only view of the table itself, not a copy; the table is static, so the view stays valid
// while the program runs. Its length is Msg::Count, since the array is declared with that size: a
// row too many does not compile, but a row too few does and leaves an empty entry at the end. A
// check therefore has to compare the id in each row with its position. Some rows spell out a limit
// (5000 points of a trace, 1000 of a peak region) while others take it as an argument, so a
// changed limit can require a changed text here.
std::span<const MessageText> messageTable() { return Table; }

// Returns the raw text of a row with its placeholders still in it; filling them in is the work of
// Message::text. The pointer leads into the constant table, so the caller may keep it but must not
// free it. MessageArg::word also reads its words through here, which keeps the rule for choosing a
// row in one place.
const char* messageText(Msg id, int languageOffset)
{
    // The id stored in the row is not compared with the one asked for: a row out of place gives
    // the wrong sentence without an error, and a row left out in the middle shifts all rows after
    // it. at() checks the range only. Msg::Count, or a negative value that the cast turns into a
    // huge index, throws std::out_of_range. MessageError builds its what() text in its
    // constructor, so with such an id that exception is raised in place of the intended error.
    const MessageText& row = Table.at(static_cast<std::size_t>(id));
    // Exactly 100 gives German; 0 and all other numbers give English without an error.
    // MessageArg::text makes the same test, so a sentence and the words put into it come out in
    // one language. A third language would need a change in both places, a further text in each
    // row and a further member in MessageArg.
    return languageOffset == 100 ? row.german : row.english;
}

// Makes an argument out of a table row, for words that must follow the language of the sentence
// around them. Both texts are fetched at once, so the argument can later be shown in either
// language without its id. German inflection needs rows of its own: WordLeft gives "linke" for
// "Das %1 Grundliniensegment", WordLeftSide gives "linken" for "der %1 Seite", while both are
// "left" in English. The row should have no placeholders, because they are filled in neither here
// nor when the argument is inserted.
MessageArg MessageArg::word(Msg id) { return MessageArg(messageText(id, 0), messageText(id, 100)); }

// The condition chooses between two members, so the result is a reference to one of them and no
// text is copied; it must not be used after the argument is gone. There is no fallback from one
// language to the other: a text that is the same in both, such as a file name or a number, has to
// be held in both members, or it would be empty in one of them.
const std::string& MessageArg::text(int languageOffset) const { return languageOffset == 100 ? german : english; }

// Builds the finished sentence in one pass from left to right. StdNoMp with the arguments "A" and
// "B" gives "A (B) has no Mp" for offset 0 and "A (B) hat kein Mp" for 100. The digit chooses the
// argument, not its place in the sentence, so a translation may put %2 before %1, and a text may
// use one argument twice, as MmdTooManyRecords does with %2. Surplus arguments are ignored without
// an error. The message itself is not changed, so it can be rendered again in the other language.
std::string Message::text(int languageOffset) const
{
    std::string out;
    // The walk goes byte by byte although the texts are UTF-8. This works because the bytes of a
    // multi-byte character such as ß all lie above the ASCII range and are neither '%' nor a
    // digit, so they are copied one after another and the character stays whole. The closing zero
    // byte ends the loop, so a row must hold at least an empty string, never a null pointer.
    for (const char* p = messageText(id, languageOffset); *p; ++p) {
        if (isPlaceholder(p)) {
            // Placeholders count from 1 and the arguments from 0: '1' - '1' gives index 0, '9' -
            // '1' gives index 8. isPlaceholder has already limited the digit, so the difference
            // cannot be negative before the cast to the unsigned type.
            const std::size_t k = static_cast<std::size_t>(p[1] - '1');
            // A message may carry fewer arguments than its text has placeholders; MessageError
            // even takes an empty list by default. This is no error: the placeholder is then
            // copied like ordinary text and stays visible. "The file %1 cannot be read: %2." with
            // the one argument "a.txt" becomes "The file a.txt cannot be read: %2."
            if (k < args.size()) {
                // The inserted text goes straight to the output and is not searched again, so a
                // file name that contains "%2" comes out unchanged. The language is handed on to
                // the argument: for "holds %2 %3" with the arguments "1" and word(Msg::WordLine),
                // English gives "holds 1 line" and German "enthält 1 Zeile".
                out += args[k].text(languageOffset);
                // Steps over the '%', and the ++p of the loop then steps over the digit. Without
                // this line the digit would be copied behind the argument: "%1" with the argument
                // "5" would give "51".
                ++p;
                continue;
            }
        }
        // Reached by ordinary characters and by the '%' of a placeholder that has no argument. In
        // the second case this turn copies just the '%'; its digit follows in the next turn as an
        // ordinary character, so the placeholder appears complete in the output.
        out += *p;
    }
    return out;
}

// Lists the placeholder numbers a text uses, each once and in ascending order, so that two texts
// can be compared with ==. The English and the German text of EvalLibraryFailed both give {1, 2},
// though the sentences are built differently. A text without placeholders gives an empty list; a
// null pointer is not allowed, since the loop reads the first character at once. The numbers are
// those written in the text, from 1 to 9, not the argument indices that Message::text works with.
std::vector<int> placeholders(const char* text)
{
    std::vector<int> found;
    // Unlike the loop in Message::text, this one does not skip the digit after a match. No harm
    // comes of it, because a digit is not a percent sign and so cannot begin another placeholder.
    for (const char* p = text; *p; ++p)
        if (isPlaceholder(p)) {
            const int k = p[1] - '0';
            bool seen = false;
            // Searches the numbers found so far; there can be at most nine, so a plain scan is
            // enough. For "more than %2 records; a distribution window shows at most %2" the
            // second %2 is already in the list and is not added again.
            for (int f : found) seen = seen || f == k;
            if (!seen) found.push_back(k);
        }
    // Up to here the numbers stand in the order of their first use, which may differ between two
    // languages because of word order. A text with %2 before %1 has collected {2, 1}; sorting
    // makes it {1, 2}, equal to the list of a text that names them the other way round.
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace elvano::resources
