#include "evaluation/ui/broadeningresults.h"

#include "analysis/ui/analysisui.h"
#include "resources/core/broadening_dialogs.h"
#include "types/scitext.h"
#include "platform/ui/services.h"

namespace evaluation {

using namespace svx::eval;

namespace {

QString fixed(long double v, int width, int decimals)
{
    return QString::fromStdString(svx::formatFixed(v, width, decimals));
}

}  // namespace

std::optional<BroadeningCorrection> resultsCorrection(QWidget* owner, const EvaluationInput& in,
                                                      const EvaluationResult& r, int lang)
{
    if (r.detector != Detector::Concentration) return std::nullopt;
    const bool de = lang == platform::German;
    try {
        const std::optional<Spreading> s = readSpreading(r.calibrationFile);
        std::optional<BroadeningCorrection> c;
        if (s) c = correctBroadening(in, r, *s);
        saveBroadeningResults(r, c);
        return c;
    } catch (const EvaluationError& e) {
        analysis::showError(owner,
                            (de ? QStringLiteral("Die Bandverbreiterung kann nicht korrigiert werden:\n")
                                : QStringLiteral("The band broadening cannot be corrected:\n")) +
                                QString::fromStdString(e.message(lang)),
                            lang);
    } catch (const std::exception& e) {
        analysis::showError(owner,
                            (de ? QStringLiteral("Die Bandverbreiterung kann nicht korrigiert werden:\n")
                                : QStringLiteral("The band broadening cannot be corrected:\n")) +
                                QString::fromUtf8(e.what()),
                            lang);
    }
    return std::nullopt;
}

void showCorrected(platform::Dialog& d, const BroadeningCorrection& c)
{
    d.setText(res::CorrectedMn, fixed(c.Mn.value(), 10, 0));
    d.setText(res::CorrectedMw, fixed(c.Mw.value(), 10, 0));
    d.setText(res::CorrectedMz, fixed(c.Mz.value(), 10, 0));
    d.setText(res::CorrectedMwMn, fixed(c.Mw.value() / c.Mn.value(), 1, 5));
    d.setText(res::CorrectedMzMw, fixed(c.Mz.value() / c.Mw.value(), 1, 5));
    d.setText(res::CorrectedSigma, fixed(c.sigmaAtPeak, 1, 3));
    d.setText(res::CorrectedAnalyticMn, fixed(c.hamielecMn.value(), 10, 0));
    d.setText(res::CorrectedAnalyticMw, fixed(c.hamielecMw.value(), 10, 0));
}

}  // namespace evaluation
