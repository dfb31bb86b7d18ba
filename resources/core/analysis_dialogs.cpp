/*
 * Builds dialog templates from shared helpers and hands them out as references to function-local
 * statics, each made on the first call of its function and reused afterwards. The table modelRows
 * drives both the layout of the two model choice dialogs and the id lookups, so a radio button or
 * text placed by modelChoice is found again through leftModelRadio, rightChiText and their
 * siblings. The noise test dialogs share one layout and one set of control ids, and differ in id,
 * caption and wording.
 */
#include "resources/core/analysis_dialogs.h"

#include <stdexcept>
#include <tuple>

using namespace elvano::platform;

namespace elvano::resources {

namespace {

// Gives the radio button a group number, which keeps two independent choices in one dialog apart:
// the left and right models, or the sigma limit and the intervals.
ControlTemplate radio(int id, int row, int col, Tr t, int group)
{
    ControlTemplate c = control(id, ControlKind::Radio, row, col, std::move(t));
    c.group = group;
    return c;
}

// Rows of the model choice, top to bottom: model, left radio, left text,
// right radio, right text.
struct ModelRow {
    // The key of the lookups. It is not the position in the table: model 5 stands in the first row
    // and model 3 in the last.
    int model;
    int leftRadio, leftText, rightRadio, rightText;
    const char* formula;
};
// The ids cannot be computed from one another and must be read from here. On the left each text is
// its radio plus 6 (102 and 108), but on the right model 5 has 122 and 126 while model 3 has 130
// and 131. Reordering the rows changes the layout of both model dialogs but not the lookups, which
// go by model number.
const ModelRow modelRows[] = {
    {5, 102, 108, 122, 126, "y = ax + b"},       {1, 103, 109, 123, 127, "lg y = a + bx"},
    {2, 104, 110, 124, 128, "y = a + b lgx"},    {4, 105, 111, 125, 129, "y = a + bx + cx \xC2\xB2"},
    {3, 106, 112, 130, 131, "lg y = a + b lgx"},
};

// Searches the table by model number and returns a reference into it, which stays valid for the
// whole run. A number outside 1 to 5 throws: rowOf(6) ends with "baseline model 6".
const ModelRow& rowOf(int model)
{
    for (const ModelRow& r : modelRows)
        if (r.model == model) return r;
    throw std::out_of_range("baseline model " + std::to_string(model));
}

// Lays out four columns: left radio, left value, right radio, right value. Row 0 holds the
// headings and the models fill rows 1 to 5 in table order. Both dialogs made here carry the same
// control ids, so the lookup functions serve either one.
DialogTemplate modelChoice(int id, Tr caption, bool withCancel)
{
    DialogTemplate d;
    d.id = id;
    d.caption = std::move(caption);
    auto& c = d.controls;
    c.push_back(text(0, 0, Tr("Left Side:", "Linke Seite:")));
    c.push_back(text(0, 1, Tr("Chi\xC2\xB2")));
    c.push_back(text(0, 2, Tr("Right Side :", "Rechte Seite :")));
    c.push_back(text(0, 3, Tr("Chi\xC2\xB2")));
    int row = 1;
    for (const ModelRow& r : modelRows) {
        // Group 1 is the left side and group 2 the right, so that one model can be chosen for
        // each.
        c.push_back(radio(r.leftRadio, row, 0, Tr(r.formula), 1));
        ControlTemplate lt = control(r.leftText, ControlKind::Static, row, 1, Tr("0.000000"));
        lt.width = 14;
        c.push_back(lt);
        c.push_back(radio(r.rightRadio, row, 2, Tr(r.formula), 2));
        ControlTemplate rt = control(r.rightText, ControlKind::Static, row, 3, Tr("0.000000"));
        rt.width = 14;
        c.push_back(rt);
        ++row;
    }
    c.push_back(button(IDOK, Tr("OK"), true));
    // Without this button the dialog offers OK as its one button, as in the baseline type choice.
    if (withCancel) c.push_back(button(IDCANCEL, Tr("Cancel", "Abbrechen")));
    return d;
}

// The statistic stands in row 1 and its probability in row 2, with the left side in column 1 and
// the right side in column 2. The texts are taken by value and moved on, so a caller can pass the
// same Tr to several dialogs.
DialogTemplate testResults(int id, Tr caption, Tr statistic, Tr heads, Tr hypothesis)
{
    DialogTemplate d;
    d.id = id;
    d.caption = std::move(caption);
    auto& c = d.controls;
    c.push_back(text(0, 1, std::move(heads), 2));
    c.push_back(text(1, 0, std::move(statistic)));
    // The ids run down the columns, not along the rows: 101 and 102 are statistic and probability
    // of the left side, 103 and 104 those of the right. The first element names the tuple type,
    // which the bare braces after it rely on.
    for (auto [cid, row, col] : {std::tuple{101, 1, 1}, {103, 1, 2}, {102, 2, 1}, {104, 2, 2}}) {
        ControlTemplate t = control(cid, ControlKind::Static, row, col, Tr("0.00"));
        t.width = 10;
        c.push_back(t);
    }
    c.push_back(text(2, 0, Tr("Probability :", "Wahrscheinlichkeit :")));
    ControlTemplate h = text(4, 0, std::move(hypothesis), 3);
    c.push_back(h);
    ControlTemplate level = control(SignificanceLevelText, ControlKind::Static, 3, 0, Tr("Level \xCE\xB1 = 5 %:"));
    level.width = 18;
    c.push_back(level);
    // 110 is the decision of the left column and 111 that of the right, in the same columns as the
    // values above them.
    c.push_back(control(110, ControlKind::Static, 3, 1, Tr("H0:")));
    c.push_back(control(111, ControlKind::Static, 3, 2, Tr("H0:")));
    c.push_back(button(IDOK, Tr("OK"), true));
    c.push_back(button(IDCANCEL, Tr("Cancel", "Abbrechen")));
    return d;
}

}  // namespace

int leftModelRadio(int model) { return rowOf(model).leftRadio; }
int rightModelRadio(int model) { return rowOf(model).rightRadio; }
int leftChiText(int model) { return rowOf(model).leftText; }
int rightChiText(int model) { return rowOf(model).rightText; }

const DialogTemplate& statisticsOptions()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 119;
        d.caption = Tr("Statistics Options", "Statistik Optionen");
        auto& c = d.controls;
        // Both frames of this dialog have the id -1, so that number cannot tell one from the
        // other.
        c.push_back(control(-1, ControlKind::GroupBox, 0, 0, Tr("Statistic Limit", "Statistikgrenze")));
        c.push_back(radio(5555, 1, 0, Tr("2 Sigma"), 1));
        c.push_back(radio(5556, 2, 0, Tr("3 Sigma"), 1));
        c.push_back(radio(5557, 3, 0, Tr("4 Sigma"), 1));
        c.push_back(control(-1, ControlKind::GroupBox, 0, 1, Tr("Intervals", "Intervalle")));
        c.push_back(radio(5562, 1, 1, Tr("25"), 2));
        c.push_back(radio(5563, 2, 1, Tr("50"), 2));
        c.push_back(radio(5564, 3, 1, Tr("100"), 2));
        c.push_back(text(4, 0, Tr("Significance level / %:", "Signifikanzniveau / %:")));
        ControlTemplate level = control(SignificanceLevelEdit, ControlKind::Edit, 4, 1);
        level.width = 8;
        c.push_back(level);
        c.push_back(button(IDOK, Tr("OK"), true));
        c.push_back(button(IDCANCEL, Tr("Cancel", "Abbrechen")));
        return d;
    }();
    return t;
}

const DialogTemplate& workingDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 120;
        d.caption = Tr("Working...", "Berechnung l\xC3\xA4uft");
        // The German text is split into adjacent literals because a hex escape in C++ takes in all
        // hex digits that follow. Joined up, the "b" after \x9C and the "fe" after \xBC would
        // become part of the escapes.
        d.controls = {text(0, 0,
                           Tr("Checking Data ... ",
                              "\xC3\x9C"
                              "berpr\xC3\xBC"
                              "fe Daten ..."))};
        return d;
    }();
    return t;
}

const DialogTemplate& selectStatisticalMethods()
{
    static const DialogTemplate t = modelChoice(121, Tr("Select Statistical Methods", "Statistik Methoden"), true);
    return t;
}

const DialogTemplate& selectBaselineType()
{
    static const DialogTemplate t =
        modelChoice(131, Tr("Select Baseline Type", "Grundlinien Type w\xC3\xA4hlen"), false);
    return t;
}

// The first call builds all five templates, whichever id is asked for; later calls just pick one.
// The ids are the English ones, so a German number such as 222 throws.
const DialogTemplate& noiseTestResults(int englishId)
{
    static const Tr sides("left Side             right Side");
    static const DialogTemplate chi = testResults(122, Tr("Results Chisquare Test", "Ergebnisse Chiquadrat Test"),
                                                  Tr("Chisquare :"), sides, Tr("H0 : Noise is a Gaussian"));
    static const DialogTemplate t = testResults(123, Tr("Results T - Test", "Ergebnisse T Test"), Tr("Student's t:"),
                                                sides, Tr("H0 : No significant difference of Means"));
    static const DialogTemplate f = testResults(124, Tr("Results  F - Test", "Ergebnisse F Test"), Tr("F Value:"),
                                                sides, Tr("H0 : No significant difference of variances"));
    static const DialogTemplate ks =
        testResults(125, Tr("Results  KS - Test", "Ergebnisse KS Test"), Tr("KS Statistics :"), sides,
                    Tr("H0: Distribution and Histogram are the same"));
    static const DialogTemplate drift =
        testResults(126, Tr("Results  Drift of Baseline", "Ergebnisse Grundliniendrift"), Tr("Strudent's t:"),
                    Tr("Gauss Fit        Histograms"), Tr("H0: no significant Drift of Baseline"));
    switch (englishId) {
    case 122: return chi;
    case 123: return t;
    case 124: return f;
    case 125: return ks;
    case 126: return drift;
    default: throw std::out_of_range("no test result dialog " + std::to_string(englishId));
    }
}

}  // namespace elvano::resources
