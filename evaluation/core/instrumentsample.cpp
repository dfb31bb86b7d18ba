/*
 * Builds the evaluation input for one detector from an exported table. The trace is copied first;
 * then the run parameters are gathered in a partly filled record that each source may override or
 * complete. Failures leave by exception, so the caller gets a complete input or none.
 */
#include "evaluation/core/instrumentsample.h"

#include <filesystem>

#include "files/core/family.h"
#include "files/core/settingsfile.h"

namespace elvano::evaluation {

EvaluationInput inputFromInstrumentSource(const std::string& source, Detector detector,
                                          const files::MappingOverrides& mapping, const RunParameterValues& values,
                                          std::vector<std::string>* notes)
{
    const files::InstrumentTable table = files::readInstrumentTable(source);
    // The caller's choices go over the suggested columns, so the check below sees the columns
    // really used; a negative index means there is none.
    const files::ColumnMapping m = mapping.over(files::suggestedMapping(table));
    if (detector == Detector::LightScattering && m.lalls < 0)
        throw EvaluationError(resources::Msg::InstrumentNoLallsColumn, {source});
    const Trace t = traceFromRecords(files::rawRecords(table, m), detector);

    EvaluationInput in;
    in.detector = detector;
    in.sampleFile = source;
    in.time.assign(t.time->first(), t.time->first() + t.n);
    in.signal.assign(t.signal->first(), t.signal->first() + t.n);
    in.snFactor = Real(1.5L);

    RunParameterValues p;
    const std::string set = files::existingCompanion(source, files::ext::Settings);
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no settings instead of
    // throwing.
    const bool haveSet = std::filesystem::exists(set, ec);
    if (haveSet) {
        const files::ConcentrationSettings c = files::readConcentrationSettings(set);
        p = {c.flowRate, c.loopVolume, c.concentration, c.detectorLag};
    } else if (detector == Detector::LightScattering) {
        // Values from the caller do not help here, as the detector settings are read from the same
        // file at the end.
        throw EvaluationError(resources::Msg::InstrumentNeedsSettings, {source, set});
    }
    // The order decides: a given value overwrites the settings, the header fills what is still
    // empty. With 1.0 in the settings, 0.5 given and 0.8 in the header, the flow rate is 0.5.
    if (values.flowRate) p.flowRate = values.flowRate;
    if (values.loopVolume) p.loopVolume = values.loopVolume;
    if (values.concentration) p.concentration = values.concentration;
    if (values.detectorLag) p.detectorLag = values.detectorLag;
    const files::HeaderParameters h = files::headerParameters(table);
    if (!p.flowRate && h.flowRate) p.flowRate = Real(*h.flowRate);
    if (!p.loopVolume && h.injectionVolume) p.loopVolume = Real(*h.injectionVolume);
    if (!p.concentration && h.concentration) p.concentration = Real(*h.concentration);

    std::string missing;
    // Collects the names, so that one error tells all missing parameters at once.
    auto need = [&](const std::optional<Real>& v, const char* what) {
        if (!v) missing += std::string(missing.empty() ? "" : ", ") + what;
    };
    need(p.flowRate, "flow rate (--flow-rate)");
    need(p.loopVolume, "loop volume (--loop-volume)");
    need(p.concentration, "concentration (--concentration)");
    if (!missing.empty()) throw EvaluationError(resources::Msg::InstrumentParametersMissing, {source, missing, set});
    if (!p.detectorLag) {
        p.detectorLag = Real(0);
        if (notes) notes->push_back("no detector lag given; 0 ul is used");
    }
    in.flowRate = *p.flowRate;
    in.loopVolume = *p.loopVolume;
    in.concentration = *p.concentration;
    in.detectorLag = *p.detectorLag;
    if (detector == Detector::LightScattering) in.detector7 = files::readDetectorSettings(set);
    return in;
}

}  // namespace elvano::evaluation
