// The options dialog and the model choice dialog.
#include <gtest/gtest.h>

#include <QLabel>
#include <QRadioButton>
#include <map>

#include "analysis/core/statisticsmodel.h"
#include "analysis/ui/baselinedialogs.h"
#include "platform/testing/scripted.h"
#include "platform/ui/services.h"
#include "resources/core/analysis_dialogs.h"

using namespace elvano::analysis;

using namespace elvano::analysis::ui;
using elvano::platform::IDCANCEL;
using elvano::platform::IDOK;
using elvano::platform::ui::Dialog;

namespace {

// Numbers the models from 1 in list order and marks each listed one as available, so survey({1.5,
// 2.25}) gives chi[1] = 1.5 and chi[2] = 2.25. A list of five therefore fills models 1 to 5; a
// test that needs an unavailable model clears its flag afterwards.
ModelSurvey survey(std::initializer_list<double> chi)
{
    ModelSurvey s;
    int m = 1;
    for (double v : chi) {
        s.chi[m] = v;
        s.available[m] = true;
        ++m;
    }
    return s;
}

}  // namespace

// Each row is one run of the dialog: the handler given to onDialog acts as the user while
// execDialog runs, and the settings object passed to the dialog is compared afterwards. Row one
// checks 5555 and 5562 and expects factor 2 with 25 classes.
TEST(StatisticsOptions, OpensWithThreeSigmaAndFiftyAndStoresTheChoice)
{
    struct Case {
        int sigmaButton, classesButton;
        Integer factor, classes;
    };
    const std::vector<Case> cases = {{5555, 5562, 2, 25},
                                     {5556, 5563, 3, 50},
                                     {5557, 5564, 4, 100},
                                     {5555, 5564, 2, 100}};
    for (const Case& c : cases) {
        elvano::platform::ui::test::ScriptedServices services;
        StatisticsSettings settings;
        settings.sigmaFactor = 2;  // an earlier choice is not shown again
        settings.classes = 100;
        bool preset = false;
        services.onDialog(119, [&](Dialog& d) {
            // The state has to be read before the setCheck calls below change it. It is only
            // recorded here and checked once the dialog has closed.
            preset = d.checkState(5556) == 1 && d.checkState(5563) == 1 && d.checkState(5555) == 0 &&
                     d.checkState(5564) == 0;
            d.setCheck(c.sigmaButton, 1);
            d.setCheck(c.classesButton, 1);
            d.press(IDOK);
        });
        StatisticsOptionsDialog dialog(nullptr, 0, settings);
        EXPECT_EQ(elvano::platform::ui::execDialog(dialog), IDOK);
        EXPECT_TRUE(preset);
        EXPECT_EQ(settings.sigmaFactor, c.factor);
        EXPECT_EQ(settings.classes, c.classes);
    }
}

TEST(StatisticsOptions, TheSignificanceLevelIsASettingOf5PercentByDefault)
{
    elvano::platform::ui::test::ScriptedServices services;
    StatisticsSettings settings;
    // Runs the dialog once with the given text typed in and OK pressed, and returns the result
    // code. A null shown skips reading the text that the field held on opening.
    const auto run = [&](const QString& typed, QString* shown) {
        // The text and the pointer are captured by value because they are parameters of the
        // lambda, while the services object keeps the handler beyond this statement.
        services.onDialog(119, [&, typed, shown](Dialog& d) {
            if (shown) *shown = d.text(elvano::resources::SignificanceLevelEdit);
            d.setText(elvano::resources::SignificanceLevelEdit, typed);
            d.press(IDOK);
        });
        StatisticsOptionsDialog dialog(nullptr, 0, settings);
        return elvano::platform::ui::execDialog(dialog);
    };
    QString shown;
    EXPECT_EQ(significanceLevel(), 0.05L);
    // The field works in percent and the setting is a fraction: typing 1 gives 0.01. The text
    // found on opening is the level before this run, so the first run shows 5 and the second shows
    // 1.
    EXPECT_EQ(run(QStringLiteral("1"), &shown), IDOK);
    EXPECT_EQ(shown, QStringLiteral("5"));
    EXPECT_NEAR(double(significanceLevel()), 0.01, 1e-15);
    EXPECT_EQ(run(QStringLiteral("2.5"), &shown), IDOK);
    EXPECT_EQ(shown, QStringLiteral("1"));
    EXPECT_NEAR(double(significanceLevel()), 0.025, 1e-15);
    // Not a level: the dialog says so and stays open; the setting is kept.
    for (const char* bad : {"abc", "0", "-5", "100", "120"}) {
        SCOPED_TRACE(bad);
        // Counting from here makes every rejected text account for exactly one new message,
        // whatever the earlier texts have added.
        const std::size_t before = services.messages.size();
        // OK was pressed, but the rejected text does not let it end the dialog, so the run comes
        // back as IDCANCEL instead of IDOK.
        EXPECT_EQ(run(QString::fromLatin1(bad), nullptr), IDCANCEL);
        ASSERT_EQ(services.messages.size(), before + 1);
        EXPECT_TRUE(services.messages.back().text.contains(QStringLiteral("significance level")));
        EXPECT_NEAR(double(significanceLevel()), 0.025, 1e-15);
    }
    // The level is not part of the settings object but is shared by the whole process. Without
    // this reset, later tests that count on 5 percent would decide at 2.5 percent.
    setSignificanceLevel(DefaultSignificanceLevel);
}

TEST(StatisticsOptions, GermanCaptionAndCancel)
{
    elvano::platform::ui::test::ScriptedServices services;
    StatisticsSettings settings;
    QString caption;
    // The German dialog has the English number plus 100, so 119 becomes 219. The same 100 is
    // passed to the dialog's constructor as its language.
    services.onDialog(219, [&](Dialog& d) {
        caption = d.windowTitle();
        d.setCheck(5557, 1);
        d.press(IDCANCEL);
    });
    StatisticsOptionsDialog dialog(nullptr, 100, settings);
    EXPECT_EQ(elvano::platform::ui::execDialog(dialog), IDCANCEL);
    EXPECT_EQ(caption, QStringLiteral("Statistik Optionen"));
    // Button 5557 stands for factor 4 and was checked before Cancel. The factor is still the 3 of
    // a fresh settings object, so a checked button alone changes nothing.
    EXPECT_EQ(settings.sigmaFactor, 3);
}

TEST(ModelChoice, AlwaysPreselectsTheStraightLineAndShowsTheSurvey)
{
    elvano::platform::ui::test::ScriptedServices services;
    BaselineChoice choice;
    // Five different values make a swapped text field show up at once. The last one also tests the
    // format: six decimals turn 0.000123456 into 0.000123.
    choice.left = survey({1.5, 2.25, 3.125, 4.0625, 0.000123456});
    choice.right = survey({10, 20, 30, 40, 50});
    // With these earlier choices a dialog that restored them would check 106 on the left. The
    // handler expects 102 and 122 instead, the straight line of each side.
    choice.leftModel = 3;  // chosen earlier
    choice.rightModel = 4;
    std::map<int, QString> texts;
    bool straight = false;
    services.onDialog(131, [&](Dialog& d) {
        for (int id : {108, 109, 110, 111, 112, 126, 127, 128, 129, 131}) texts[id] = d.text(id);
        straight = d.checkState(102) == 1 && d.checkState(122) == 1 && d.checkState(106) == 0;
        // This variant of the dialog offers no Cancel control, so OK is the way the script closes
        // it.
        EXPECT_FALSE(d.hasControl(IDCANCEL));
        d.press(IDOK);
    });
    BaselineTypeDialog dialog(nullptr, 0, BaselineTypeDialog::BaselineType, choice);
    EXPECT_EQ(elvano::platform::ui::execDialog(dialog), IDOK);
    EXPECT_TRUE(straight);
    // 108 model 5, 109 model 1, 110 model 2, 111 model 4, 112 model 3.
    EXPECT_EQ(texts[108], "0.000123");
    EXPECT_EQ(texts[109], "1.500000");
    EXPECT_EQ(texts[110], "2.250000");
    EXPECT_EQ(texts[111], "4.062500");
    EXPECT_EQ(texts[112], "3.125000");
    // On the right side 126 belongs to model 5, 127 to model 1 and 131 to model 3, which is why
    // they read 50, 10 and 30.
    EXPECT_EQ(texts[126], "50.000000");
    EXPECT_EQ(texts[127], "10.000000");
    EXPECT_EQ(texts[131], "30.000000");
    // OK without touching a button stores the preselected straight line, model 5, over the earlier
    // 3 and 4.
    EXPECT_EQ(choice.leftModel, 5);
    EXPECT_EQ(choice.rightModel, 5);
}

TEST(ModelChoice, ButtonsMapToTheirModels)
{
    // left button, right button -> left model, right model
    const std::vector<std::tuple<int, int, int, int>> cases = {{103, 123, 1, 1},
                                                               {104, 124, 2, 2},
                                                               {105, 125, 4, 4},
                                                               {106, 130, 3, 3},
                                                               {102, 130, 5, 3}};
    for (auto [lb, rb, lm, rm] : cases) {
        elvano::platform::ui::test::ScriptedServices services;
        BaselineChoice choice;
        choice.left = survey({1, 2, 3, 4, 5});
        choice.right = survey({1, 2, 3, 4, 5});
        // The bindings lb and rb are copied into captures of their own because C++17 does not let
        // a lambda capture structured bindings directly.
        services.onDialog(121, [&, lb = lb, rb = rb](Dialog& d) {
            d.setCheck(lb, 1);
            d.setCheck(rb, 1);
            d.press(IDOK);
        });
        BaselineTypeDialog dialog(nullptr, 0, BaselineTypeDialog::StatisticalMethods, choice);
        EXPECT_EQ(elvano::platform::ui::execDialog(dialog), IDOK);
        // Button numbers do not follow model numbers: 105 gives model 4 and 106 gives model 3,
        // while 102 gives model 5. The last row mixes the sides to show that they are stored
        // independently.
        EXPECT_EQ(choice.leftModel, lm);
        EXPECT_EQ(choice.rightModel, rm);
    }
}

TEST(ModelChoice, CancelOfTheStatisticalMethodsKeepsTheModels)
{
    elvano::platform::ui::test::ScriptedServices services;
    BaselineChoice choice;
    choice.left = survey({1, 2, 3, 4, 5});
    choice.right = survey({1, 2, 3, 4, 5});
    choice.leftModel = 2;
    choice.rightModel = 1;
    QString caption;
    services.onDialog(221, [&](Dialog& d) {
        caption = d.windowTitle();
        // Button 105 would select model 4 on the left. Cancel has to leave the left model at 2.
        d.setCheck(105, 1);
        d.press(IDCANCEL);
    });
    BaselineTypeDialog dialog(nullptr, 100, BaselineTypeDialog::StatisticalMethods, choice);
    EXPECT_EQ(elvano::platform::ui::execDialog(dialog), IDCANCEL);
    EXPECT_EQ(caption, QStringLiteral("Statistik Methoden"));
    EXPECT_EQ(choice.leftModel, 2);
    EXPECT_EQ(choice.rightModel, 1);
}

TEST(ModelChoice, UnavailableModelsAreShownSoAndCannotBeChosen)
{
    elvano::platform::ui::test::ScriptedServices services;
    BaselineChoice choice;
    choice.left = survey({1, 2, 3, 4, 5});
    choice.right = survey({1, 2, 3, 4, 5});
    choice.left.available[1] = false;  // lg y = a + bx
    // The left model loses its value as well as its flag, while the right model 3 keeps the value
    // 3. Both must read as not available, so the flag decides and not the number.
    choice.left.chi[1] = 0;
    choice.right.available[3] = false;
    QString t109, t131, t231;
    // Each flag starts as the opposite of what is expected, so the test also fails if the handler
    // never runs.
    bool enabled103 = true, enabled130 = true, enabled104 = false;
    services.onDialog(131, [&](Dialog& d) {
        t109 = d.text(109);
        t131 = d.text(131);
        enabled103 = d.isControlEnabled(103);
        enabled130 = d.isControlEnabled(130);
        enabled104 = d.isControlEnabled(104);
        d.press(IDOK);
    });
    services.onDialog(231, [&](Dialog& d) {
        // Control numbers are the same in both languages; only the dialog number moves by 100.
        t231 = d.text(109);
        d.press(IDOK);
    });
    BaselineTypeDialog en(nullptr, 0, BaselineTypeDialog::BaselineType, choice);
    elvano::platform::ui::execDialog(en);
    BaselineTypeDialog de(nullptr, 100, BaselineTypeDialog::BaselineType, choice);
    elvano::platform::ui::execDialog(de);
    EXPECT_EQ(t109, "not available");
    EXPECT_EQ(t131, "not available");
    EXPECT_EQ(t231, QStringLiteral("nicht verf\u00FCgbar"));
    EXPECT_FALSE(enabled103);
    EXPECT_FALSE(enabled130);
    EXPECT_TRUE(enabled104);
}

TEST(DialogTemplates, CaptionsAndControlsOfBothLanguages)
{
    // A row keeps a reference to its template, not a copy, so the template has to outlive the
    // list.
    struct Case {
        const elvano::platform::DialogTemplate& t;
        int id;
        const char* en;
        const char* de;
    };
    const std::vector<Case> cases = {
        {elvano::resources::statisticsOptions(), 119, "Statistics Options", "Statistik Optionen"},
        {elvano::resources::workingDialog(), 120, "Working...", "Berechnung l\xC3\xA4uft"},
        {elvano::resources::selectStatisticalMethods(), 121, "Select Statistical Methods", "Statistik Methoden"},
        {elvano::resources::selectBaselineType(), 131, "Select Baseline Type", "Grundlinien Type w\xC3\xA4hlen"},
        {elvano::resources::noiseTestResults(122), 122, "Results Chisquare Test", "Ergebnisse Chiquadrat Test"},
        {elvano::resources::noiseTestResults(123), 123, "Results T - Test", "Ergebnisse T Test"},
        {elvano::resources::noiseTestResults(124), 124, "Results  F - Test", "Ergebnisse F Test"},
        {elvano::resources::noiseTestResults(125), 125, "Results  KS - Test", "Ergebnisse KS Test"},
        {elvano::resources::noiseTestResults(126), 126, "Results  Drift of Baseline", "Ergebnisse Grundliniendrift"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.t.id, c.id);
        EXPECT_EQ(c.t.germanId(), c.id + 100);
        EXPECT_EQ(c.t.caption.en, QString::fromUtf8(c.en));
        EXPECT_EQ(c.t.caption.de, QString::fromUtf8(c.de));
    }
    // This dialog is never executed: prepare() is enough to create the controls, which can then be
    // searched.
    elvano::platform::ui::Dialog working(nullptr, elvano::resources::workingDialog(), 0);
    working.prepare();
    bool found = false;
    // The label is looked up by its exact text, including the trailing blank, among all child
    // widgets.
    for (QWidget* w : working.findChildren<QWidget*>())
        if (auto* l = qobject_cast<QLabel*>(w)) found = found || l->text() == QStringLiteral("Checking Data ... ");
    EXPECT_TRUE(found);
    // The radio buttons of the model choice carry the formulas.
    elvano::platform::ui::Dialog choice(nullptr, elvano::resources::selectBaselineType(), 0);
    choice.prepare();
    // The left and right groups repeat the same formulas under different numbers: 102 and 122 are
    // both the straight line, 106 and 130 both the double logarithmic form.
    const std::vector<std::pair<int, const char*>> formulas =
        {{102, "y = ax + b"},       {103, "lg y = a + bx"}, {104, "y = a + b lgx"},   {105, "y = a + bx + cx \xC2\xB2"},
         {106, "lg y = a + b lgx"}, {122, "y = ax + b"},    {130, "lg y = a + b lgx"}};
    for (auto [id, text] : formulas) EXPECT_EQ(choice.text(id), QString::fromUtf8(text)) << id;
}
