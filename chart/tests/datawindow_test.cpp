// The chart-window base driven as the user drives it: menu commands through
// the frame, dialogs, choosers and file dialogs answered by scripts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSettings>
#include <QTimer>

#include "chart/core/asciiexport.h"
#include "chart/ui/datawindow.h"
#include "platform/core/language.h"
#include "platform/testing/scripted.h"
#include "platform/ui/frame.h"
#include "resources/core/chart_dialogs.h"
#include "resources/core/commandregister.h"
#include "resources/ui/menus.h"
#include "tests/support/testsupport.h"

using elvano::resources::Command;

using namespace elvano::chart;

using namespace elvano::chart::ui;
using elvano::platform::ui::test::ScriptedServices;

namespace {

// A chart window over one curve y = x^2 / 10, x = 0..20.
class TestWindow : public DataWindow {
public:
    // Fills the arrays, hands them over with setCurve, creates the diagram and then adds the curve
    // to it. The type name is passed on to the base, where windows of equal type share their
    // custom colours.
    explicit TestWindow(elvano::platform::ui::FrameWindow* f, std::string type = "test-window")
        : DataWindow(f, std::move(type))
    {
        // Points are counted from 1, while x starts at 0. The last point is (20, 40), the upper
        // corner of the diagram ranges below.
        for (int i = 1; i <= 21; ++i) {
            x[i] = Real(i - 1);
            y[i] = Real((i - 1) * (i - 1) / 10.0L);
        }
        resize(640, 480);
        setCurve(x.first(), y.first(), 21);
        // The order is x from and to, y from and to, then the x and y increments.
        createDiagram(Real(0), Real(20), Real(0), Real(40), Real(2), Real(10));
        addMainCurve();
    }
    Mess x{}, y{};
    // Hook for a look at the program in the middle of a print; left empty, it has no effect.
    std::function<void(PrintDiagram&)> duringPrint;

protected:
    void addPrintCurves(PrintDiagram& d, const QPen& pen) override
    {
        // Called before the base draws its curves, so the test sees the state while the print is
        // still under way.
        if (duringPrint) duringPrint(d);
        DataWindow::addPrintCurves(d, pen);
    }
};

// A chooser that records what it was opened with.
class RecordingChooser : public elvano::platform::ui::ChooserService {
public:
    std::vector<QColor> initial;
    // A nullopt in the queue stands for Cancel. An empty queue also answers with Cancel, so a test
    // need not queue anything for it.
    std::deque<std::optional<QColor>> answers;
    QColor setCustom0;  // written into custom colour 0 when valid
    std::optional<QColor> chooseColor(QWidget*, const QColor& start, std::vector<QColor>& custom) override
    {
        initial.push_back(start);
        // Copied before entry 0 is overwritten, so lastCustom shows the table as the window passed
        // it in.
        lastCustom = custom;
        // The table is a reference, so this write reaches the window's own colours, even when the
        // answer is Cancel.
        if (setCustom0.isValid() && !custom.empty()) custom[0] = setCustom0;
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<QFont> chooseFont(QWidget*, const QFont&) override { return std::nullopt; }
    std::vector<QColor> lastCustom;
};

// Members are built in order of declaration and destroyed in reverse, so the scripted services
// exist before the frame and outlive it.
struct Fixture {
    ScriptedServices s;
    elvano::platform::ui::FrameWindow frame;
    TestWindow* w;
    Fixture()
    {
        // Set before the menu is loaded. The destructor sets it again because a test may switch to
        // German, and the setting is shared by the whole process.
        elvano::platform::setLanguageOffset(elvano::platform::English);
        frame.setMenuTemplate(elvano::resources::ui::frameMenu(elvano::platform::English), elvano::platform::English);
        frame.resize(1000, 800);
        frame.show();
        w = new TestWindow(&frame);
        frame.addChild(w);
        w->resize(640, 480);
        // Commands sent to the frame act on the child window with the focus. Tests with several
        // windows move the focus before each series of commands.
        w->setFocus();
    }
    ~Fixture() { elvano::platform::setLanguageOffset(elvano::platform::English); }
};

// Counts exact matches only; blended pixels at the edge of a line do not count. Callers therefore
// ask for a minimum, not for an exact number.
int countColour(const QImage& img, QColor c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == c.rgb()) ++n;
    return n;
}

// Looks the curve up anew on each call, because a rebuild gives it a new identifier. Do not keep
// the reference across a command. The curve must exist, since the result is dereferenced
// unchecked.
const DiagramSeries& mainSeries(TestWindow* w) { return *w->diagram()->findSeries(w->dataSeries()); }

// Finds a dialog by its resource number among the top-level widgets. The result is nullptr when
// none is visible, which the print tests use to prove that a dialog has closed.
elvano::platform::ui::Dialog* visibleDialog(int resourceId)
{
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<elvano::platform::ui::Dialog*>(t))
            if (d->isVisible() && d->resourceId() == resourceId) return d;
    return nullptr;
}

}  // namespace

TEST(ChartWindowPen, SizeGreysStylesAndStyleDrawsOnlyOneUnitWide)
{
    Fixture f;
    f.frame.sendCommand(Command::PenSize3);
    EXPECT_TRUE(f.frame.isCommandChecked(Command::PenSize3));
    for (elvano::platform::ui::CommandId c :
         {Command::PenSize1, Command::PenSize2, Command::PenSize4, Command::PenSize5})
        EXPECT_FALSE(f.frame.isCommandChecked(c)) << c;
    // The loop relies on the style commands having consecutive numbers from Solid to DashDotDot.
    for (int c = elvano::resources::number(Command::PenStyleSolid);
         c <= elvano::resources::number(Command::PenStyleDashDotDot); ++c)
        EXPECT_FALSE(f.frame.isCommandEnabled(c)) << c;
    EXPECT_EQ(mainSeries(f.w).pen.width(), 3);

    f.frame.sendCommand(Command::PenSize1);
    for (int c = elvano::resources::number(Command::PenStyleSolid);
         c <= elvano::resources::number(Command::PenStyleDashDotDot); ++c)
        EXPECT_TRUE(f.frame.isCommandEnabled(c)) << c;
    // The style was greyed at size 3 but not forgotten, so Solid is still ticked.
    EXPECT_TRUE(f.frame.isCommandChecked(Command::PenStyleSolid));
    f.frame.sendCommand(Command::PenStyleDot);  // Dot
    EXPECT_TRUE(f.frame.isCommandChecked(Command::PenStyleDot));
    EXPECT_FALSE(f.frame.isCommandChecked(Command::PenStyleSolid));
    EXPECT_EQ(mainSeries(f.w).pen.style(), Qt::DotLine);
    // Each pen change rebuilds the curve, so the point count is checked along with the style.
    EXPECT_EQ(mainSeries(f.w).points.size(), 21u);

    // A later size 2 draws solid and greys the styles; Dot stays ticked.
    f.frame.sendCommand(Command::PenSize2);
    // The tick is the remembered choice, the pen is what gets drawn. At size 2 they differ: Dot is
    // ticked, the line is solid.
    EXPECT_EQ(mainSeries(f.w).pen.style(), Qt::SolidLine);
    EXPECT_EQ(mainSeries(f.w).pen.width(), 2);
    EXPECT_FALSE(f.frame.isCommandEnabled(Command::PenStyleDot));
    EXPECT_TRUE(f.frame.isCommandChecked(Command::PenStyleDot));
    // The rebuilt curve has a new identifier and all its points.
    EXPECT_EQ(f.w->diagram()->series().size(), 1u);
    EXPECT_EQ(mainSeries(f.w).points.size(), 21u);
}

TEST(ChartWindowColours, DiagramColourStartsBlueAndRebuildsTheCurve)
{
    Fixture f;
    RecordingChooser chooser;
    // Takes the place of the fixture's scripted chooser and is therefore set after the fixture has
    // been built.
    elvano::platform::ui::services().choosers = &chooser;
    chooser.answers.push_back(QColor(255, 0, 0));
    f.frame.sendCommand(Command::DiagramColour);
    EXPECT_EQ(mainSeries(f.w).pen.color(), QColor(255, 0, 0));
    // Checks the drawn image and not just the stored pen; fifty pixels are far fewer than the
    // curve covers.
    EXPECT_GT(countColour(f.w->renderChart(), QColor(255, 0, 0)), 50);
    // Opened again after red was chosen: blue is preset; Cancel keeps the
    // colour at blue for the next rebuild, the curve stays red until then.
    chooser.answers.push_back(std::nullopt);
    f.frame.sendCommand(Command::DiagramColour);
    ASSERT_EQ(chooser.initial.size(), 2u);
    EXPECT_EQ(chooser.initial[0], QColor(0, 0, 255));
    EXPECT_EQ(chooser.initial[1], QColor(0, 0, 255));
    EXPECT_EQ(mainSeries(f.w).pen.color(), QColor(255, 0, 0));
    // Any command that rebuilds the curve would do here; the new pen size makes the blue left by
    // Cancel visible.
    f.frame.sendCommand(Command::PenSize4);
    EXPECT_EQ(mainSeries(f.w).pen.color(), QColor(0, 0, 255));
}

TEST(ChartWindowColours, BackgroundOpensOnTheDiagramColourAndFillsTheChart)
{
    Fixture f;
    RecordingChooser chooser;
    elvano::platform::ui::services().choosers = &chooser;
    // Green is neither the preset blue nor white, so finding it as the start colour below proves
    // that it came from the diagram colour.
    chooser.answers.push_back(QColor(0, 200, 0));
    f.frame.sendCommand(Command::DiagramColour);
    chooser.answers.push_back(QColor(255, 255, 180));
    f.frame.sendCommand(Command::BackgroundColour);
    ASSERT_EQ(chooser.initial.size(), 2u);
    EXPECT_EQ(chooser.initial[1], QColor(0, 200, 0));
    EXPECT_EQ(f.w->diagram()->background(), QColor(255, 255, 180));
    const QImage img = f.w->renderChart();
    // One pixel inside the chart and away from the curve stands for the filled area.
    EXPECT_EQ(QColor(img.pixel(300, 300)), QColor(255, 255, 180));
    // Cancel sets the setting back to white; the chart keeps its colour.
    f.frame.sendCommand(Command::BackgroundColour);
    // No answer was queued, so the chooser returned Cancel. Setting and diagram now disagree on
    // purpose: white against the yellow that was applied.
    EXPECT_EQ(f.w->settings().backgroundColour, QColor(255, 255, 255));
    EXPECT_EQ(f.w->diagram()->background(), QColor(255, 255, 180));
}

TEST(ChartWindowColours, CustomColoursAreKeptPerWindowType)
{
    Fixture f;
    RecordingChooser chooser;
    elvano::platform::ui::services().choosers = &chooser;
    ASSERT_NE(f.w, nullptr);
    // The type names of this test differ from the default "test-window", so colours changed here
    // do not reach windows of the other tests.
    auto* other = new TestWindow(&f.frame, "custom-colours-a");
    f.frame.addChild(other);
    other->setFocus();
    chooser.setCustom0 = QColor(10, 20, 30);
    f.frame.sendCommand(Command::DiagramColour);
    ASSERT_EQ(chooser.lastCustom.size(), 16u);
    // Entry 5 shows the preset table, as the copy was made before the chooser wrote into entry 0.
    EXPECT_EQ(chooser.lastCustom[5], QColor(0, 0, 80));
    // An invalid colour switches the writing off, so the later calls only read what the earlier
    // one left behind.
    chooser.setCustom0 = QColor();
    // Another window of the same type sees the custom colour; another type
    // and the background table do not.
    auto* same = new TestWindow(&f.frame, "custom-colours-a");
    f.frame.addChild(same);
    same->setFocus();
    f.frame.sendCommand(Command::DiagramColour);
    // The first call was answered with Cancel, yet its custom colour was kept and reached a second
    // window of the same type.
    EXPECT_EQ(chooser.lastCustom[0], QColor(10, 20, 30));
    f.frame.sendCommand(Command::BackgroundColour);
    EXPECT_EQ(chooser.lastCustom[0], QColor(0, 0, 0));
    auto* differ = new TestWindow(&f.frame, "custom-colours-b");
    f.frame.addChild(differ);
    differ->setFocus();
    f.frame.sendCommand(Command::DiagramColour);
    EXPECT_EQ(chooser.lastCustom[0], QColor(0, 0, 0));
}

TEST(ChartWindowFont, ChosenFontGoesToTheChart)
{
    Fixture f;
    QFont chosen(QStringLiteral("Liberation Serif"));
    // Given in pixels because the settings and the diagram are compared in pixels below.
    chosen.setPixelSize(30);
    f.s.fontAnswers.push_back(chosen);
    f.frame.sendCommand(Command::Font);
    EXPECT_EQ(f.s.fontRequests, 1);
    EXPECT_EQ(f.w->settings().font.height, 30);
    EXPECT_EQ(f.w->diagram()->font().pixelSize(), 30);
    f.frame.sendCommand(Command::Font);  // cancelled
    // The second request found no queued answer, which counts as Cancel, so the height stays at
    // 30.
    EXPECT_EQ(f.w->settings().font.height, 30);
}

TEST(ChartWindowCaption, FieldsShowTheTitlesAndOkCutsAt200)
{
    Fixture f;
    setCaption(f.w->settings().title, "Old title");
    // The script is registered first and runs when the command opens dialog 140. Its checks
    // therefore take place inside sendCommand.
    f.s.onDialog(140, [](elvano::platform::ui::Dialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Caption"));
        EXPECT_EQ(d.text(elvano::resources::CaptionTitle), QStringLiteral("Old title"));
        // Fifty characters more than the limit; 200 must remain in both the settings and the
        // diagram.
        d.setText(elvano::resources::CaptionTitle, QString(250, QLatin1Char('t')));
        d.setText(elvano::resources::CaptionXTitle, QStringLiteral("Time [min]"));
        d.setText(elvano::resources::CaptionYTitle, QStringLiteral("Signal [mV]"));
        d.press(elvano::platform::IDOK);
    });
    f.frame.sendCommand(Command::Caption);
    EXPECT_EQ(captionText(f.w->settings().title), std::string(200, 't'));
    EXPECT_EQ(f.w->diagram()->title(), QString(200, QLatin1Char('t')));
    EXPECT_EQ(f.w->diagram()->xTitle(), QStringLiteral("Time [min]"));
    // German: dialog 240; Cancel changes nothing.
    elvano::platform::setLanguageOffset(elvano::platform::German);
    // The German dialogs are numbered 100 above the English ones, so 140 becomes 240.
    f.s.onDialog(240, [](elvano::platform::ui::Dialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Beschriftung"));
        d.setText(elvano::resources::CaptionXTitle, QStringLiteral("changed"));
        d.press(elvano::platform::IDCANCEL);
    });
    f.frame.sendCommand(Command::Caption);
    EXPECT_EQ(f.w->diagram()->xTitle(), QStringLiteral("Time [min]"));
    // Stays empty only if each dialog that opened had a script, which confirms both numbers.
    EXPECT_TRUE(f.s.unexpectedDialogs.empty());
}

TEST(ChartWindowCopy, ClientAreaToTheClipboardOrABeep)
{
    Fixture f;
    QClipboard* cb = QGuiApplication::clipboard();
    // Replaces whatever the clipboard held, so an image left from elsewhere cannot make the test
    // pass.
    cb->setText(QStringLiteral("before"));
    f.frame.sendCommand(Command::Copy);
    EXPECT_EQ(f.s.beeps, 0);
    const QImage img = cb->image();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), f.w->size());
    EXPECT_GT(countColour(img, QColor(0, 0, 255)), 50);  // the blue curve

    cb->setText(QStringLiteral("unchanged"));
    // An empty client area gives no image. The command must then beep and leave the clipboard
    // alone.
    f.w->resize(0, 0);
    f.frame.sendCommand(Command::Copy);
    EXPECT_EQ(f.s.beeps, 1);
    EXPECT_EQ(cb->text(), QStringLiteral("unchanged"));
}

TEST(ChartWindowResize, BoundsFollowTheClientAreaAndKeepTheRanges)
{
    Fixture f;
    // These ranges differ from those set at creation, so a resize that fell back to the first
    // values would show up.
    f.w->setScaling(Real(0), Real(10), Real(0), Real(20), Real(1), Real(5));
    f.w->resize(500, 300);
    // The diagram keeps a margin of 10 on each side: 500 - 20 = 480 and 300 - 20 = 280.
    EXPECT_EQ(f.w->diagram()->width(), 480);
    EXPECT_EQ(f.w->diagram()->height(), 280);
    EXPECT_EQ(f.w->diagram()->left(), 10);
    EXPECT_EQ(f.w->diagram()->xTo(), 10);
    EXPECT_EQ(f.w->diagram()->yIncrement(), 5);
    EXPECT_EQ(f.w->diagram()->xLabelOffset(), 0);
}

TEST(ChartWindowExport, WritesTheCurveToTheChosenFile)
{
    Fixture f;
    svxtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("new-name.txt"));
    f.s.answerFile(path);
    f.frame.sendCommand(Command::ExportAscii);
    ASSERT_EQ(f.s.fileRequests.size(), 1u);
    const elvano::platform::ui::FileDialogRequest& r = f.s.fileRequests[0];
    EXPECT_EQ(r.mode, elvano::platform::ui::FileDialogRequest::Save);
    EXPECT_EQ(r.title, QStringLiteral("ASCII Datei exportieren"));
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].name, QStringLiteral("Export Files"));
    EXPECT_EQ(r.filters[0].pattern, QStringLiteral("*.*"));
    // A new name is allowed, as the file is about to be created, while an existing one has to be
    // confirmed.
    EXPECT_FALSE(r.mustExist);
    EXPECT_TRUE(r.overwritePrompt);
    const std::string text = svxtest::readText(path.toStdString());
    EXPECT_EQ(text, asciiExportText(f.w->x.first(), f.w->y.first(), 21));
    // A line has 49 bytes: two numbers of 23, a blank between them and CR LF. Index 10 is the
    // eleventh point, x = 10 and y = 100 / 10 = 10. This checks the bytes themselves,
    // independently of asciiExportText.
    EXPECT_EQ(text.substr(10 * 49, 49), " 1.00000000000000E+0001  1.00000000000000E+0001\r\n");
    EXPECT_TRUE(f.s.messages.empty());

    // Cancel writes nothing.
    f.s.cancelFile();
    f.frame.sendCommand(Command::ExportAscii);
    // The one file is that of the first export, so the cancelled one added nothing.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path().string())).entryList(QDir::Files).size(), 1);

    // A failed write is reported.
    f.s.answerFile(QString::fromStdString(dir.file("no/such/folder/x.txt")));
    f.frame.sendCommand(Command::ExportAscii);
    // No message had been shown up to this point, so the one counted here belongs to the failed
    // write.
    ASSERT_EQ(f.s.messages.size(), 1u);
    EXPECT_EQ(f.s.lastMessage().caption, QStringLiteral("Error"));
    EXPECT_EQ(f.s.lastMessage().flags, elvano::platform::ui::mb::IconStop);
    EXPECT_TRUE(f.s.lastMessage().text.contains(QStringLiteral("no/such/folder/x.txt")));
}

TEST(ChartWindowPrint, WithoutPrinterThePageGoesToAPdfAndTheUserIsTold)
{
    svxtest::TempDir dir;
    // Settings of this test process only, in its temporary folder.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir.file("settings")));
    // A QSettings made without arguments uses the default format and path, so both have to be set
    // before this line.
    QSettings().setValue(QStringLiteral("pdfOutputFolder"), QString::fromStdString(dir.path().string()));
    {
        Fixture f;
        // With a printer the page would go there and no PDF would be made.
        if (f.w->printer().hasPrinter()) GTEST_SKIP() << "a printer is installed here";
        // Each flag starts with the opposite of what is expected, so the test also fails if the
        // hook is never called.
        bool disabled = false, closable = true;
        bool printingShown = false, progressShown = false;
        // Records the state in the middle of the print: the window is disabled, refuses to close,
        // and dialogs 503 and 509 are open. All of this has to be undone once the command returns.
        f.w->duringPrint = [&](PrintDiagram&) {
            disabled = !f.w->isEnabled();
            closable = f.w->canClose();
            printingShown = visibleDialog(503) != nullptr;
            progressShown = visibleDialog(509) != nullptr;
        };
        f.frame.sendCommand(Command::Print);
        EXPECT_TRUE(disabled);
        EXPECT_FALSE(closable);
        EXPECT_TRUE(printingShown);
        EXPECT_TRUE(progressShown);
        EXPECT_TRUE(f.w->isEnabled());
        EXPECT_EQ(visibleDialog(503), nullptr);
        EXPECT_EQ(visibleDialog(509), nullptr);
        ASSERT_FALSE(f.w->lastPdf().isEmpty());
        EXPECT_TRUE(f.w->lastPdf().startsWith(QString::fromStdString(dir.path().string())));
        EXPECT_EQ(svxtest::readText(f.w->lastPdf().toStdString()).substr(0, 5), "%PDF-");
        ASSERT_EQ(f.s.messages.size(), 1u);
        EXPECT_EQ(f.s.lastMessage().flags, elvano::platform::ui::mb::IconInformation);
        // The message shows the path with the separators of the platform, so the stored path is
        // converted before the comparison.
        EXPECT_TRUE(f.s.lastMessage().text.contains(QDir::toNativeSeparators(f.w->lastPdf())));
        EXPECT_TRUE(f.s.lastMessage().text.startsWith(QStringLiteral("No printer is installed")));
        // The font description is unchanged by the print.
        EXPECT_EQ(f.w->settings().font.height, 18);
    }
    // Removed so that later tests in this process do not print into a folder that is gone.
    QSettings().remove(QStringLiteral("pdfOutputFolder"));
}

TEST(ChartWindowPrint, TheFolderForPdfPrintsIsMadeWhenItDoesNotExistYet)
{
    svxtest::TempDir dir;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir.file("settings")));
    // Two levels are missing, Documents and prints, so creating just the last one would not be
    // enough.
    const QString folder = QString::fromStdString(dir.file("Documents/prints"));
    QSettings().setValue(QStringLiteral("pdfOutputFolder"), folder);
    // Asking for the folder is what creates it; no print is needed.
    EXPECT_EQ(DataWindow::pdfFolder(), folder);
    EXPECT_TRUE(QDir(folder).exists());
    QSettings().remove(QStringLiteral("pdfOutputFolder"));
}

TEST(ChartWindowPrint, CancelInTheProgressDialogStopsThePrint)
{
    svxtest::TempDir dir;
    // Settings of this test process only, in its temporary folder.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir.file("settings")));
    QSettings().setValue(QStringLiteral("pdfOutputFolder"), QString::fromStdString(dir.path().string()));
    {
        Fixture f;
        if (f.w->printer().hasPrinter()) GTEST_SKIP() << "a printer is installed here";
        // Enough points for the abort procedure to run while printing.
        for (int i = 1; i <= 3000; ++i) {
            // Spreads the 3000 points over 0 to 20, and y runs through 0 to 39, so the curve stays
            // within the diagram.
            f.w->x[i] = Real(i / 150.0L);
            f.w->y[i] = Real((i % 40));
        }
        // Needed after filling the arrays, because the window was given a count of 21 before.
        f.w->setCurve(f.w->x.first(), f.w->y.first(), 3000);
        f.w->duringPrint = [](PrintDiagram&) {
            // The timer fires when events are next processed, so Cancel is pressed while the print
            // is running and not inside the hook. This works only if the print lets events
            // through.
            QTimer::singleShot(0, [] {
                if (elvano::platform::ui::Dialog* d = visibleDialog(509)) d->press(elvano::platform::IDCANCEL);
            });
        };
        f.frame.sendCommand(Command::Print);
        EXPECT_TRUE(f.s.messages.empty());
        EXPECT_TRUE(f.w->lastPdf().isEmpty());
        // An abandoned print must leave no partial PDF. The settings lie in a subfolder, which
        // QDir::Files does not list.
        EXPECT_TRUE(QDir(QString::fromStdString(dir.path().string())).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(f.w->isEnabled());
    }
    QSettings().remove(QStringLiteral("pdfOutputFolder"));
}

TEST(ChartWindowPrinterSetup, OrientationAndCopiesWithValidation)
{
    Fixture f;
    f.s.onDialog(107, [](elvano::platform::ui::Dialog& d) {
        const QStringList items = d.items(elvano::resources::SetupPrinter);
        // ASSERT in a lambda leaves just the script, not the test.
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(items.back(), QStringLiteral("PDF file"));
        EXPECT_EQ(d.checkState(elvano::resources::SetupPortrait), 1);
        EXPECT_EQ(d.text(elvano::resources::SetupCopies), QStringLiteral("1"));
        d.setCheck(elvano::resources::SetupLandscape, 1);
        d.setCheck(elvano::resources::SetupPortrait, 0);
        d.setText(elvano::resources::SetupCopies, QStringLiteral("abc"));
        // press returns false because "abc" is no number of copies. The dialog stays open, so the
        // same script can correct the field and confirm again.
        EXPECT_FALSE(d.press(elvano::platform::IDOK));
        d.setText(elvano::resources::SetupCopies, QStringLiteral("2"));
        // The PDF entry is last in the list whatever printers are installed, so it is selected by
        // position from the end.
        d.setCurrentIndex(elvano::resources::SetupPrinter, static_cast<int>(items.size()) - 1);
        EXPECT_TRUE(d.press(elvano::platform::IDOK));
    });
    f.frame.sendCommand(Command::PrinterSetup);
    // The single message comes from the refused "abc"; the corrected entry causes none.
    ASSERT_EQ(f.s.messages.size(), 1u);
    EXPECT_EQ(f.s.lastMessage().caption, QStringLiteral("Input Error"));
    EXPECT_EQ(f.w->printer().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(f.w->printer().copies(), 2);
    EXPECT_TRUE(f.w->printer().printsToFile());
    // Cancel leaves the printer object as it is.
    f.s.onDialog(107, [](elvano::platform::ui::Dialog& d) {
        d.setText(elvano::resources::SetupCopies, QStringLiteral("5"));
        d.press(elvano::platform::IDCANCEL);
    });
    f.frame.sendCommand(Command::PrinterSetup);
    // Still 2 and not 5: the fields reach the printer object on OK, not while typing.
    EXPECT_EQ(f.w->printer().copies(), 2);
}
