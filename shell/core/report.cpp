/*
 * Turns the result files beside a sample into a text report of fixed layout. writeAnalysisReport
 * reads the concentration summary, checks that its result set is whole, formats it, and adds the
 * light-scattering part when that set is whole and its summary can be read. Parsing goes by
 * position: SummaryLines hands out lines in order and LineFields the numbers within a line, so the
 * order of the calls is the file format. A file that cannot be read and one that does not parse
 * both give nullopt, never a half-filled summary.
 */
#include "shell/core/report.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

#include "files/core/family.h"
#include "files/core/fileerror.h"
#include "files/core/resultset.h"
#include "files/core/textfile.h"
#include "types/scitext.h"

namespace elvano::shell::report {

namespace {

// Reads the fields of one line: each after the first is preceded by exactly
// one separator character, leading blanks of a field are skipped.
class LineFields {
public:
    // Keeps a view and not a copy, so the text of the line must outlive this object.
    explicit LineFields(std::string_view line) : line_(line) {}

    // A failed call may already have passed the separator, so a caller has to give up on the line
    // instead of trying the field again as another type.
    bool real(Real& out)
    {
        long double v = 0;
        if (!separator() || !svx::readNumber(line_, pos_, v)) return false;
        return Real::tryFrom(v, &out);
    }

    // A plain integer: optional sign and digits, no fraction or exponent,
    // within the 16-bit range of the program's integers.
    bool integer(int& out)
    {
        if (!separator()) return false;
        // Scans with a copy of the position; pos_ moves only once the integer is accepted.
        std::size_t p = pos_;
        while (p < line_.size() && (line_[p] == ' ' || line_[p] == '\t')) ++p;
        bool negative = false;
        if (p < line_.size() && (line_[p] == '+' || line_[p] == '-')) negative = line_[p++] == '-';
        long value = 0;
        std::size_t digits = 0;
        while (p < line_.size() && std::isdigit(static_cast<unsigned char>(line_[p]))) {
            value = value * 10 + (line_[p++] - '0');
            // Checked at each digit, so a long run of digits cannot overflow value. 32768 itself
            // must pass here because a minus sign makes it -32768, the lowest 16-bit value;
            // without the sign it fails the range test below.
            if (value > 32768) return false;
            ++digits;
        }
        if (digits == 0) return false;
        // Refuses 2.0 or 2e0 as a whole. Otherwise 2 would be accepted and the rest of the number
        // would be taken for the next field.
        if (p < line_.size() && (line_[p] == '.' || line_[p] == 'e' || line_[p] == 'E')) return false;
        if (negative) value = -value;
        if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
            return false;
        out = static_cast<int>(value);
        pos_ = p;
        return true;
    }

    // Reads past n numbers that are not used.
    bool skipReals(int n)
    {
        // Skipped numbers are still parsed, so one that is missing or malformed fails the line
        // like a number that is used.
        Real unused;
        for (int i = 0; i < n; ++i)
            if (!real(unused)) return false;
        return true;
    }

private:
    bool separator()
    {
        // The first field has nothing in front of it. Later on exactly one character is stepped
        // over, whatever it is: after the 7 of "7;8" the semicolon is passed and reading goes on
        // at 8. Standing at the end of the line gives false, which is how a line with too few
        // fields is noticed.
        if (first_) {
            first_ = false;
            return true;
        }
        if (pos_ >= line_.size()) return false;
        ++pos_;
        return true;
    }

    std::string_view line_;
    std::size_t pos_ = 0;
    bool first_ = true;
};

// The lines of a summary, read front to back.
class SummaryLines {
public:
    explicit SummaryLines(const std::vector<std::string>& lines) : lines_(lines) {}
    // The pointer leads into the caller's vector and is null once the lines are used up.
    const std::string* next() { return at_ < lines_.size() ? &lines_[at_++] : nullptr; }

    // Reads past the baseline model line of a kind (if that kind has one).
    bool skipModelLine(int kind)
    {
        // A kind without a model line must not call next(), or each later line would be read as
        // the one before it.
        const int n = modelLineNumbers(kind);
        if (n == 0) return true;
        const std::string* l = next();
        if (!l) return false;
        LineFields f(*l);
        return f.skipReals(n);
    }

private:
    // A reference, so the vector must outlive the reader and stay unchanged meanwhile.
    const std::vector<std::string>& lines_;
    std::size_t at_ = 0;
};

// The first `max` characters of UTF-8 text (a character is a lead byte and
// its continuation bytes).
std::string firstCharacters(const std::string& s, std::size_t max)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Continuation bytes have the form 10xxxxxx and are not counted. The cut is made at the
        // lead byte of the first character too many, so none is split: for "aµb" and max 2 the
        // loop stops at byte 3 and keeps "aµ", which is three bytes.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (count == max) return s.substr(0, i);
        ++count;
    }
    return s;
}

const std::string Underscores(80, '_');

std::string ratio(long double a, long double b)
{
    // A divisor of 0 gives NaN, which fixedField prints as "n/a", so the report is still written.
    const long double q = b == 0 ? std::numeric_limits<long double>::quiet_NaN() : a / b;
    return fixedField(q, 4, 2);
}

}  // namespace

// How many numbers the baseline model line of a kind holds. 0 means that there is no such line at
// all, not an empty one, and a kind not listed here counts as having none.
int modelLineNumbers(int kind)
{
    switch (kind) {
    case 1:
    case 2:
    case 3: return 4;
    case 4: return 5;
    case 5: return 2;
    default: return 0;
    }
}

namespace {

// The run parameters line: detector lag, flow rate, injected mass, loop volume.
template <class Summary>
bool readParameters(const std::string& line, Summary& s)
{
    // && evaluates from left to right, so the order of the members here is their order in the
    // line. After a failure the first ones may already be set; the parse functions then drop the
    // whole summary.
    LineFields f(line);
    return f.real(s.detectorLag) && f.real(s.flowRate) && f.real(s.injectedMass) && f.real(s.loopVolume);
}

// The peak line (signal/noise factor, peak start and end, both baseline
// kinds) and the two model lines its kinds call for.
template <class Summary>
bool readPeakAndModels(SummaryLines& in, Summary& s)
{
    const std::string* l = in.next();
    if (!l) return false;
    LineFields f(*l);
    if (!f.real(s.signalNoise) || !f.real(s.peakStart) || !f.real(s.peakEnd) || !f.integer(s.leftKind) ||
        !f.integer(s.rightKind))
        return false;
    // The line of the left kind comes first. With left kind 4 and right kind 5, a line with five
    // numbers must be followed by one with two; with a left kind of 0 only the right one is
    // expected.
    return in.skipModelLine(s.leftKind) && in.skipModelLine(s.rightKind);
}

}  // namespace

std::optional<ConcentrationSummary> parseConcentrationSummary(const std::vector<std::string>& lines)
{
    ConcentrationSummary c;
    SummaryLines in(lines);
    const std::string* l = in.next();
    if (!l) return std::nullopt;
    // The whole line is the file name, blanks included, so it does not go through LineFields.
    c.calibrationFile = firstCharacters(*l, MaxCalibrationName);
    if (!(l = in.next()) || !readParameters(*l, c)) return std::nullopt;
    if (!readPeakAndModels(in, c)) return std::nullopt;
    if (!(l = in.next())) return std::nullopt;
    LineFields f(*l);
    // The two numbers after mz are not kept but must be there. Lines beyond this one are not
    // looked at.
    if (!f.real(c.mn) || !f.real(c.mw) || !f.real(c.mz) || !f.skipReals(2)) return std::nullopt;
    return c;
}

// Unlike the concentration summary, this one has no line with a calibration file, and a line of
// optical values stands between the run parameters and the peak line.
std::optional<LallsSummary> parseLallsSummary(const std::vector<std::string>& lines)
{
    LallsSummary s;
    SummaryLines in(lines);
    const std::string* l = in.next();
    if (!l || !readParameters(*l, s)) return std::nullopt;
    if (!(l = in.next())) return std::nullopt;
    {
        LineFields f(*l);
        if (!f.real(s.g0) || !f.real(s.attenuation) || !f.real(s.refractiveIndex) || !f.real(s.dnDc) || !f.real(s.a2) ||
            !f.real(s.scatteringAngle) || !f.skipReals(1))
            return std::nullopt;
    }
    if (!readPeakAndModels(in, s)) return std::nullopt;
    if (!(l = in.next())) return std::nullopt;
    LineFields f(*l);
    // These results carry the integral after mz, before the two numbers that are read past.
    if (!f.real(s.mn) || !f.real(s.mw) || !f.real(s.mz) || !f.real(s.integral) || !f.skipReals(2)) return std::nullopt;
    return s;
}

std::optional<ConcentrationSummary> readConcentrationSummary(const std::string& path)
{
    // Only a FileError becomes nullopt; any other exception goes on to the caller.
    try {
        return parseConcentrationSummary(files::readTextLines(path));
    } catch (const files::FileError&) {
        return std::nullopt;
    }
}

std::optional<LallsSummary> readLallsSummary(const std::string& path)
{
    try {
        return parseLallsSummary(files::readTextLines(path));
    } catch (const files::FileError&) {
        return std::nullopt;
    }
}

std::string fixedField(long double v, int width, int decimals)
{
    if (!std::isfinite(v)) {
        std::string s = "n/a";
        // Pads on the left so that "n/a" ends in the same column as a number would: a width of 9
        // puts six blanks before it. A width of 3 or less adds none, and the test also keeps the
        // subtraction from wrapping.
        if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
        return s;
    }
    return svx::formatFixed(v, width, decimals);
}

namespace {
// The summaries hold the detector lag as the evaluation uses it, scaled by
// 1e-6; the report shows it in ul as it was entered.
long double lagMicrolitres(const Real& scaled) { return scaled.value() * 1e6L; }
}  // namespace

// The heading of the light-scattering section closes this part, so it stands in the report even
// when no such results follow.
std::vector<std::string> concentrationPart(const ConcentrationSummary& c, std::string_view sampleFile)
{
    const long double mn = c.mn, mw = c.mw, mz = c.mz;
    const long double loop = c.loopVolume, mass = c.injectedMass;
    // The summary holds the injected mass in grams over a loop in ul: the
    // concentration in mg/ml is mass / loop * 1e6.
    const long double conc = loop == 0 ? std::numeric_limits<long double>::quiet_NaN() : mass / loop * 1e6L;
    // The mass is shown in mg, hence the factor 1000. For 0.0002 g in a loop of 100 µl the report
    // gives 0.2 mg and, from 0.0002 / 100 * 1e6, a concentration of 2 mg/ml.
    return {
        "",
        "                      E L V A N O 4 Windows Analysis Report",
        "                      _____________________________________",
        "",
        Underscores,
        "",
        "                         CONCENTRATION SIGNAL PARAMETERS                        ",
        Underscores,
        "",
        "            Calibration-File:" + c.calibrationFile,
        "            Sample-File     :" + std::string(sampleFile),
        "",
        "      Loop Volume / µl     :" + fixedField(loop, 4, 2) +
            "         Injected mass  / mg    :" + fixedField(mass * 1000, 4, 8),
        "      Flow Rate   / ml/min :" + fixedField(c.flowRate, 4, 2) +
            "           Detector Lag   / µl    :" + fixedField(lagMicrolitres(c.detectorLag), 4, 8),
        "      Signal - Noise Ratio :" + fixedField(c.signalNoise, 4, 2) +
            "           Sample Conc.   / mg/ml :" + fixedField(conc, 4, 8),
        "      Baslinetype left     :" + std::to_string(c.leftKind) +
            "              Baselinetype right     :" + std::to_string(c.rightKind),
        "      Peak Start  / ml     :" + fixedField(c.peakStart, 4, 2) +
            "          Peak End       / ml    :" + fixedField(c.peakEnd, 4, 2),
        "",
        "                             Mn :" + fixedField(mn, 9, 0),
        "                             Mw :" + fixedField(mw, 9, 0),
        "                             Mz :" + fixedField(mz, 9, 0),
        "",
        "                      Polydispersity Mw/Mn :" + ratio(mw, mn),
        "                      Polydispersity Mz/Mw :" + ratio(mz, mw),
        "",
        Underscores,
        "",
        "                              LALLS SIGNAL PARAMETERS                        ",
        Underscores,
    };
}

// Starts below the heading that concentrationPart has written, so these lines belong directly
// after that part.
std::vector<std::string> lallsPart(const LallsSummary& l)
{
    const long double mn = l.mn, mw = l.mw, mz = l.mz;
    return {
        "",
        "",
        "      G0 / mV              :" + fixedField(l.g0, 4, 2) +
            "          Refractive Index       :" + fixedField(l.refractiveIndex, 4, 2),
        "      Attenuation Constant :" + fixedField(l.attenuation, 4, 2) +
            "           Dn/Dc / ml/g           :" + fixedField(l.dnDc, 4, 2),
        "      Signal - Noise Ratio :" + fixedField(l.signalNoise, 4, 2) +
            "           A2    / ml*mol/g²      :" + fixedField(l.a2, 4, 8),
        "      Detector Lag / µl    :" + fixedField(lagMicrolitres(l.detectorLag), 4, 2) +
            "           Scattering Angle       :" + fixedField(l.scatteringAngle, 4, 2),
        "      Baslinetype left     :" + std::to_string(l.leftKind) +
            "              Baselinetype right     :" + std::to_string(l.rightKind),
        "      Peak Start  / ml     :" + fixedField(l.peakStart, 4, 2) +
            "          Peak End       / ml    :" + fixedField(l.peakEnd, 4, 2),
        "",
        "                             Mn :" + fixedField(mn, 9, 0),
        "                             Mw :" + fixedField(mw, 9, 0),
        "                             Mz :" + fixedField(mz, 9, 0),
        "                    Int E(v) dv :" + fixedField(l.integral, 9, 0),
        "",
        "                      Polydispersity Mw/Mn :" + ratio(mw, mn),
        "                      Polydispersity Mz/Mw :" + ratio(mz, mw),
        "",
        Underscores,
        "",
        "      Comment:",
    };
}

ReportOutcome writeAnalysisReport(const std::string& samplePath)
{
    namespace f = elvano::files;
    // The summary is read before the set is checked, so a sample without a readable one returns a
    // default outcome with no reason given. Neither this exit nor the next touches an existing
    // report.
    const auto conc = readConcentrationSummary(f::existingCompanion(samplePath, f::ext::ConcResults));
    if (!conc) return {};
    ReportOutcome out;
    // A report never combines results of different runs.
    const f::ResultSetState concSet = f::checkResultSet(samplePath, f::ResultSetKind::Concentration);
    if (!concSet.whole()) {
        out.kind = ReportKind::NotWhole;
        out.reason = concSet.reason;
        out.reasonGerman = concSet.reasonGerman;
        return out;
    }
    // An older report under another letter case of its extension is the
    // same member and is replaced.
    out.reportPath = f::existingCompanion(samplePath, f::ext::Report);
    std::vector<std::string> lines = concentrationPart(*conc, samplePath);
    const f::ResultSetState lallsSet = f::checkResultSet(samplePath, f::ResultSetKind::LightScattering);
    // The light-scattering summary is not even opened when its set is not whole. An empty value
    // here covers both that case and a summary that cannot be read.
    const auto lalls =
        lallsSet.whole() ? readLallsSummary(f::existingCompanion(samplePath, f::ext::LallsResults)) : std::nullopt;
    // A set that is not whole does not stop the report here, unlike above; its reason goes out
    // with the outcome to tell why the second part is lacking.
    if (!lallsSet.whole()) {
        out.reason = lallsSet.reason;
        out.reasonGerman = lallsSet.reasonGerman;
    }
    if (lalls) {
        for (std::string& l : lallsPart(*lalls)) lines.push_back(std::move(l));
        out.kind = ReportKind::Complete;
    } else {
        out.kind = ReportKind::ConcentrationOnly;
    }
    // An exception thrown while writing is not caught here, so it reaches the caller in place of
    // an outcome.
    f::writeTextLines(out.reportPath, lines);
    return out;
}

}  // namespace elvano::shell::report
