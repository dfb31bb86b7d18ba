/*
 * Carries the user through the noise statistics and the baseline construction. Both paths survey
 * the left and right segments, let the user pick a model for each side and then fit with that
 * choice. The statistics path first asks for options and reads the limits that cut the signal into
 * segments; it ends by writing two histogram files as a pair and asking the window to show them.
 * Long computations sit in inner blocks, so that the busy dialog is gone before the next dialog
 * opens.
 */
#include "analysis/ui/statisticscommand.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "analysis/ui/analysisui.h"
#include "analysis/ui/statisticswindow.h"
#include "files/core/fileio.h"
#include "files/core/histogramfile.h"
#include "files/core/limitsfile.h"
#include "platform/core/language.h"
#include "platform/ui/commands.h"
#include "platform/ui/mdichild.h"
#include "platform/ui/services.h"
#include "resources/core/commandregister.h"

using elvano::resources::Command;

namespace elvano::analysis::ui {

namespace {

QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.c_str()); }

QString noMarkersText(int lang)
{
    return lang == platform::German ? QStringLiteral("Sie haben f\u00FCr dieses Sample noch keine Grenzen gesetzt !")
                                    : QStringLiteral("You have not set Markers for this Sample yet!");
}

// Name and detail go into one arg call, which replaces both places in a single pass; a "%2" inside
// a file name is therefore not taken for a placeholder.
QString writeFailedText(const files::FileError& e, int lang)
{
    const QString name = QString::fromStdString(e.path());
    const QString detail = QString::fromStdString(e.detail());
    return lang == platform::German
               ? QStringLiteral("Die Rausch-Statistik-Datei %1 konnte nicht geschrieben werden: %2").arg(name, detail)
               : QStringLiteral("The Noise Statistics file %1 could not be written: %2").arg(name, detail);
}

// The old state of a file, to put back when its partner cannot be written.
struct OldFile {
    bool existed = false;
    // With existed this gives three states: no file before, a file with known content, and a file
    // whose content is unknown. restore treats each differently.
    std::optional<std::vector<std::uint8_t>> bytes;  // empty when it could not be read
};

OldFile oldContent(const std::string& path)
{
    OldFile old;
    std::error_code ec;
    old.existed = std::filesystem::exists(path, ec);
    if (!old.existed) return old;
    try {
        // A failed read leaves bytes empty while existed stays true, so restore will neither
        // delete nor overwrite that file.
        old.bytes = files::readWholeFile(path, std::size_t(1) << 20);
    } catch (const files::FileError&) {
    }
    return old;
}

// Removes a file that was not there before, rewrites one whose bytes were kept, and does nothing
// when the old content is unknown.
void restore(const std::string& path, const OldFile& old)
{
    try {
        if (!old.existed)
            std::filesystem::remove(path);
        else if (old.bytes)
            files::writeFileAtomically(path, old.bytes->data(), old.bytes->size());
    } catch (...) {
        // The write failure is reported; the partner file is left as it is.
    }
}

}  // namespace

StatisticsOutcome runStatisticsCalculation(QWidget* owner, platform::ui::CommandTarget* window,
                                           const SignalWindowData& data, int lang, StatisticsSettings& settings,
                                           BaselineChoice& choice)
{
    StatisticsOptionsDialog options(owner, lang, settings);
    // On OK the dialog has already written sigmaFactor and classes into settings, which the survey
    // and the fits below use. Cancel ends the run before any file is read.
    if (platform::ui::execDialog(options) != platform::IDOK) return StatisticsOutcome::Cancelled;

    const SampleFiles files = sampleFiles(data.sampleFile.toStdString(), data.kind);
    grenzen limits;
    // The limits must be known before the segments can be collected, so without them the run stops
    // here.
    try {
        limits = files::readLimits(files.limits);
    } catch (const files::FileError&) {
        showError(owner, noMarkersText(lang), lang);
        return StatisticsOutcome::NoLimits;
    }

    Segment left, right;
    collectSegments(data.x, data.y, data.n, limits, left, right);
    {
        WorkingIndicator working(owner, lang);
        // The survey fills choice before the next dialog is built, because that dialog shows its
        // chi values and disables the models that could not be fitted.
        BaselineModelSurvey(left.px(), left.py(), left.n, settings.classes, choice.left);
        BaselineModelSurvey(right.px(), right.py(), right.n, settings.classes, choice.right);
    }

    BaselineTypeDialog methods(owner, lang, BaselineTypeDialog::StatisticalMethods, choice);
    if (platform::ui::execDialog(methods) != platform::IDOK) return StatisticsOutcome::Cancelled;

    intervall leftCounts{}, rightCounts{};
    zahlarray leftCentres{}, rightCentres{};
    // The message is only kept here and shown after the block, when the wait cursor and the busy
    // dialog are gone.
    std::optional<std::string> failure;
    {
        WorkingIndicator working(owner, lang);
        Real r, k, d, sigma;
        // Records which fit is running, so that the one handler can name the right segment. It
        // must change between the two calls.
        Side side = Side::Left;
        try {
            // Both fits finish before the first write, so a segment that cannot be fitted leaves
            // the histogram files untouched. The last four outputs are overwritten by the second
            // call and not used afterwards.
            CleanedBaselineStatistics(left.px(), left.py(), settings.classes, choice.leftModel, left.n,
                                      settings.sigmaFactor, leftCounts, leftCentres, r, k, d, sigma);
            side = Side::Right;
            CleanedBaselineStatistics(right.px(), right.py(), settings.classes, choice.rightModel, right.n,
                                      settings.sigmaFactor, rightCounts, rightCentres, r, k, d, sigma);
        } catch (const BaselineError& e) {
            failure = e.message(side, lang);
        }
    }
    if (failure) {
        showError(owner, fromUtf8(*failure), lang);
        return StatisticsOutcome::Unfittable;
    }

    // Both files or neither: the left one is put back when the right one
    // cannot be written.
    const auto leftOld = oldContent(files.leftHistogram);
    try {
        files::writeHistogram(files.leftHistogram, histogramRecords(leftCounts, leftCentres, settings.classes));
    } catch (const files::FileError& e) {
        showError(owner, writeFailedText(e, lang), lang);
        return StatisticsOutcome::WriteFailed;
    }
    try {
        files::writeHistogram(files.rightHistogram, histogramRecords(rightCounts, rightCentres, settings.classes));
    } catch (const files::FileError& e) {
        // The left file is put back before the message box opens, so the pair is not left mixed
        // while the user reads it.
        restore(files.leftHistogram, leftOld);
        showError(owner, writeFailedText(e, lang), lang);
        return StatisticsOutcome::WriteFailed;
    }

    // Issued only after both writes have succeeded. A null window skips the display, and the
    // outcome is still Written.
    if (window) window->route(Command::ShowNoiseStatistics);
    return StatisticsOutcome::Written;
}

void installStatisticsCommands(platform::ui::MdiChild& window, std::function<SignalWindowData()> data,
                               StatisticsSettings& settings, BaselineChoice& choice,
                               std::function<void(StatisticsOutcome)> outcome)
{
    // The handlers keep this pointer and references to settings and choice, while data and outcome
    // are copied into them. data is called anew at each command, so a run sees the signal and
    // sample file of that moment.
    platform::ui::MdiChild* w = &window;
    window.onCommand(CmStatisticsCalculation, [w, data, &settings, &choice, outcome] {
        const StatisticsOutcome o = runStatisticsCalculation(w, w, data(), frameLanguage(w->frame()), settings, choice);
        if (outcome) outcome(o);
    });
    window.onCommand(CmShowNoiseStatistics, [w, data] {
        const SignalWindowData d = data();
        openNoiseStatistics(w->frame(), d.sampleFile, d.kind);
    });
}

bool BuildBaseline(QWidget* owner, int lang, const Segment& left, const Segment& right, const grenzen& limits,
                   BaselineChoice& choice, const Real* x, long n, Real* b, BaselineFits* fits)
{
    {
        WorkingIndicator working(owner, lang);
        Integer nl = left.n, nr = right.n;
        BaselineModelSurvey(left.px(), left.py(), nl, 50, choice.left);
        BaselineModelSurvey(right.px(), right.py(), nr, 50, choice.right);
    }
    BaselineTypeDialog type(owner, lang, BaselineTypeDialog::BaselineType, choice);
    // The return value is not needed: whichever way the dialog ends, the models in choice are
    // used.
    platform::ui::execDialog(type);
    try {
        // The fits go through a local object, so *fits is written only when computeBaseline has
        // returned without an exception.
        const BaselineFits f = computeBaseline(left, right, limits, choice.leftModel, choice.rightModel, x, n, b);
        if (fits) *fits = f;
    } catch (const BaselineError& e) {
        showError(owner, fromUtf8(e.message(lang)), lang);
        return false;
    } catch (const BridgeError& e) {
        showError(owner, fromUtf8(e.message(lang)), lang);
        return false;
    }
    return true;
}

}  // namespace elvano::analysis::ui
