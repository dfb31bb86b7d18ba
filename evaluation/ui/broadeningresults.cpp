/*
 * Computes the band-broadening correction of a concentration result, stores it and fills the
 * corrected fields of a dialog. resultsCorrection reads the spreading kept for the calibration,
 * corrects with it if there is one and saves the outcome. Its value, when present, is what
 * showCorrected expects.
 */
#include "evaluation/ui/broadeningresults.h"

#include "analysis/ui/analysisui.h"
#include "platform/ui/services.h"
#include "resources/core/broadening_dialogs.h"
#include "types/scitext.h"

namespace elvano::evaluation::ui {

using namespace elvano::evaluation;

using namespace elvano::evaluation::ui;

namespace {

QString fixed(long double v, int width, int decimals)
{
    return QString::fromStdString(svx::formatFixed(v, width, decimals));
}

}  // namespace

std::optional<BroadeningCorrection> resultsCorrection(QWidget* owner, const EvaluationInput& in,
                                                      const EvaluationResult& r, int lang)
{
    // Results of the other detector leave before any file is read or changed.
    if (r.detector != Detector::Concentration) return std::nullopt;
    const bool de = lang == platform::German;
    try {
        const std::optional<Spreading> s = readSpreading(r.calibrationFile);
        std::optional<BroadeningCorrection> c;
        if (s) c = correctBroadening(in, r, *s);
        // Also called when c is empty, because this call is what clears a stored correction that
        // no longer applies. If saving throws, the correction just computed is not returned
        // either.
        saveBroadeningResults(r, c);
        return c;
    } catch (const EvaluationError& e) {
        // An EvaluationError has its own text in the user's language, whereas the general handler
        // below can show just what() under a translated heading.
        analysis::ui::showError(owner,
                                (de ? QStringLiteral("Die Bandverbreiterung kann nicht korrigiert werden:\n")
                                    : QStringLiteral("The band broadening cannot be corrected:\n")) +
                                    QString::fromStdString(e.message(lang)),
                                lang);
    } catch (const std::exception& e) {
        analysis::ui::showError(owner,
                                (de ? QStringLiteral("Die Bandverbreiterung kann nicht korrigiert werden:\n")
                                    : QStringLiteral("The band broadening cannot be corrected:\n")) +
                                    QString::fromUtf8(e.what()),
                                lang);
    }
    return std::nullopt;
}

void showCorrected(platform::ui::Dialog& d, const BroadeningCorrection& c)
{
    d.setText(resources::CorrectedMn, fixed(c.Mn.value(), 10, 0));
    d.setText(resources::CorrectedMw, fixed(c.Mw.value(), 10, 0));
    d.setText(resources::CorrectedMz, fixed(c.Mz.value(), 10, 0));
    // The ratios are formed from the unrounded averages, not from the whole numbers shown above:
    // 150000 over 75000 gives 2.00000.
    d.setText(resources::CorrectedMwMn, fixed(c.Mw.value() / c.Mn.value(), 1, 5));
    d.setText(resources::CorrectedMzMw, fixed(c.Mz.value() / c.Mw.value(), 1, 5));
    d.setText(resources::CorrectedSigma, fixed(c.sigmaAtPeak, 1, 3));
    d.setText(resources::CorrectedAnalyticMn, fixed(c.hamielecMn.value(), 10, 0));
    d.setText(resources::CorrectedAnalyticMw, fixed(c.hamielecMw.value(), 10, 0));
}

}  // namespace elvano::evaluation::ui
