/*
 * Charts the noise of a sample's two baseline sides and runs statistical tests on it.
 * openNoiseStatistics() reads both histogram files, computes the statistics and passes them to the
 * window, whose constructor builds four diagrams first and then ties the menu commands to its
 * methods. Pen, colours and font live in fields; a new pen or measured colour reaches the charts
 * when rebuildMeasured() replaces the measured series, while background and font are set on the
 * diagrams directly. paintEvent() and print() draw the same diagrams, once in window coordinates
 * and once scaled to a page.
 */
#include "analysis/ui/statisticswindow.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <cmath>

#include "analysis/ui/analysisui.h"
#include "analysis/ui/baselinedialogs.h"
#include "chart/core/devicecontext.h"
#include "chart/ui/datawindow.h"
#include "chart/ui/printer.h"
#include "files/core/histogramfile.h"
#include "platform/core/language.h"
#include "platform/core/messages.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/core/analysis_dialogs.h"
#include "resources/core/commandregister.h"
#include "resources/core/messages.h"
#include "types/scitext.h"

using elvano::resources::Command;

namespace elvano::analysis::ui {

namespace {

// Posted to the frame each time this window is activated.
constexpr int ToolbarLayout2 = 989;
// Key for this window's custom colour tables; both colour choosers must use the same one.
const char* const WindowType = "StatisticsWindow";

// Cuts without rounding: "12345.67" becomes "12345.", and a text of six characters or fewer stays
// whole.
QString cut6(const std::string& s) { return QString::fromStdString(s.substr(0, 6)); }

}  // namespace

// ---- result dialogs ---------------------------------------------------------

NoiseTestDialog::NoiseTestDialog(QWidget* parent, int languageOffset, const TestOutcome& outcome)
    : platform::ui::Dialog(parent, resources::noiseTestResults(englishId(outcome.test)), languageOffset),
      outcome_(outcome)
{
}

// Static because the constructor calls it while the base class is still being initialised. The
// language offset is not included; it goes to the base class separately.
int NoiseTestDialog::englishId(NoiseTest test)
{
    switch (test) {
    case NoiseTest::ChiSquare: return 122;
    case NoiseTest::TTest: return 123;
    case NoiseTest::FTest: return 124;
    case NoiseTest::KolmogorovSmirnov: return 125;
    case NoiseTest::Drift: return 126;
    }
    // Reached only by a value outside the enumeration, which then gets the chi-square dialog.
    return 122;
}

// A column that is not valid gives "no decision" whatever its accepted flag says, so valid has to
// be tested first. Any language other than German gets the English text.
QString NoiseTestDialog::decisionText(const TestColumn& c, int lang)
{
    const bool de = lang == platform::German;
    if (!c.valid) return de ? QStringLiteral("H0: keine Entscheidung") : QStringLiteral("H0: no decision");
    if (c.accepted) return de ? QStringLiteral("H0: akzeptiert") : QStringLiteral("H0: accepted");
    return de ? QStringLiteral("H0: abgelehnt") : QStringLiteral("H0: denied");
}

void NoiseTestDialog::setupWindow()
{
    // The three id tables run in parallel: index c names the controls for outcome_.column[c].
    const int statisticIds[2] = {101, 103};
    const int probabilityIds[2] = {102, 104};
    const int decisionIds[2] = {110, 111};
    for (int c = 0; c < 2; ++c) {
        const TestColumn& col = outcome_.column[c];
        // The statistic is shown even when the column is not valid; just the probability and the
        // decision depend on that flag.
        setText(statisticIds[c], QString::fromStdString(statisticText(col.statistic.value())));
        // A probability the library could not compute is not shown as a number.
        setText(probabilityIds[c],
                col.valid ? QString::fromStdString(probabilityText(col.probability.value())) : QStringLiteral("--"));
        setText(decisionIds[c], decisionText(col, language()));
    }
    // arg() replaces "%1" alone. The second percent sign is followed by a colon, so it is no place
    // marker and remains as the unit.
    setText(resources::SignificanceLevelText, (language() == platform::German ? QStringLiteral("Niveau \u03b1 = %1 %:")
                                                                              : QStringLiteral("Level \u03b1 = %1 %:"))
                                                  .arg(significancePercentText(outcome_.level)));
}

// ---- the window ---------------------------------------------------------------

StatisticsWindow::StatisticsWindow(platform::ui::FrameWindow* frame, const QString& sampleFile, SignalKind kind,
                                   NoiseStatistics stats)
    : platform::ui::MdiChild(frame),
      sampleFile_(sampleFile),
      kind_(kind),
      stats_(std::move(stats)),
      language_(frameLanguage(frame)),
      font_(chart::ui::makeFont(fontDescription_))
{
    setWindowTitle(QStringLiteral("Statistics Window"));
    // Without tracking, Qt reports mouse moves only while a button is held, and the position text
    // would not follow the pointer.
    setMouseTracking(true);
    setAutoFillBackground(false);
    // These texts must be set before buildCharts(), which passes their character pointers to the
    // diagrams. As members declared ahead of charts_, they are also destroyed after the diagrams.
    titles_ = {"Left Signal Side Noise Statistics", "Right Signal Side Noise Statistics",
               "Left Signal Side Integral Distribution", "Right Signal Side Integral Distribution"};
    xTitles_ = {"Intervall - Nr.:", "Intervall - Nr.:", "Intervall - Nr.:", "Intervall - Nr.:"};
    yTitles_ = {"Nr.:", "Nr.:", "    [%]", "   [%]"};
    buildCharts();
    installCommands();
    resize(sizeHint());
}

QSize StatisticsWindow::sizeHint() const
{
    // Gives 790 by 580. The charts span 10 to 390 and 400 to 780 across, and 10 to 285 and 285 to
    // 560 down, so the rows touch. print() scales this same area, so it must agree with the
    // positions in buildCharts().
    return QSize(10 + 2 * ChartWidth + 10 + 10, 10 + 2 * ChartHeight + 10 + 10);
}

StatisticsWindow::~StatisticsWindow() = default;

QPen StatisticsWindow::measuredPen() const { return chart::makePen(penStyle_, penSize_, measuredColour_); }

// Creates the diagrams, then the measured series, then the fitted ones. The fitted curves are
// added just once, since no command changes their pen or data.
void StatisticsWindow::buildCharts()
{
    const Integer N = stats_.classes;
    // Charts are numbered row by row: c % 2 selects the side and c < 2 the histogram row. Chart 2,
    // for example, is the left side's cumulative distribution.
    const int lefts[ChartCount] = {10, 400, 10, 400};
    const int tops[ChartCount] = {10, 10, 285, 285};
    // The histograms take their upper limit from the statistics; the cumulative charts are
    // percentages and end at 100.
    const Real yTo[ChartCount] = {stats_.left.yMax, stats_.right.yMax, Real(100), Real(100)};
    const Real yStep[ChartCount] = {Real(5), Real(5), Real(25), Real(25)};
    const QPen fittedPen = chart::makePen(chart::PsSolid, 2, QColor(255, 0, 0));
    for (int c = 0; c < ChartCount; ++c) {
        auto d =
            std::make_unique<chart::Diagram>(nullptr, Integer(lefts[c]), Integer(tops[c]), Integer(ChartWidth),
                                             Integer(ChartHeight), Real(0), Real(N), Real(0), yTo[c], Real(5), yStep[c],
                                             chart::StandardFlags, chart::AxisNumeric, titles_[std::size_t(c)].c_str(),
                                             xTitles_[std::size_t(c)].c_str(), yTitles_[std::size_t(c)].c_str());
        d->SetFont(font_);
        d->SetBackground(background_);
        charts_[std::size_t(c)] = std::move(d);
    }
    // Needs all four diagrams in place, because it dereferences every entry of charts_.
    rebuildMeasured();
    const SideNoise* sides[2] = {&stats_.left, &stats_.right};
    for (int c = 0; c < ChartCount; ++c) {
        chart::Diagram& d = *charts_[std::size_t(c)];
        const SideNoise& s = *sides[c % 2];
        fitted_[std::size_t(c)] = d.AddSeries(chart::KindLine, 0, fittedPen);
        // Class numbers start at 1 and serve as x values, so the arrays are read from index 1 to
        // N, not from 0.
        for (int i = 1; i <= N; ++i) d.AddPoint(fitted_[std::size_t(c)], Real(i), c < 2 ? s.gauss[i] : s.gaussSum[i]);
    }
}

// Replaces the measured series instead of restyling it, as the pen is given when a series is
// added. The identifiers in measured_ are assigned anew here, so one read earlier through
// measuredSeries() may be out of date.
void StatisticsWindow::rebuildMeasured()
{
    const Integer N = stats_.classes;
    const SideNoise* sides[2] = {&stats_.left, &stats_.right};
    for (int c = 0; c < ChartCount; ++c) {
        chart::Diagram& d = *charts_[std::size_t(c)];
        const SideNoise& s = *sides[c % 2];
        // Zero is the initial value and means no series yet, so the first call, from
        // buildCharts(), removes nothing.
        if (measured_[std::size_t(c)] != 0) d.RemoveSeries(measured_[std::size_t(c)]);
        // Counts as bars, the cumulative distribution as a line.
        measured_[std::size_t(c)] =
            c < 2 ? d.AddSeries(chart::KindBars, 50, measuredPen()) : d.AddSeries(chart::KindLine, 0, measuredPen());
        for (int i = 1; i <= N; ++i)
            d.AddPoint(measured_[std::size_t(c)], Real(i), c < 2 ? Real(s.counts[i]) : s.histogramSum[i]);
    }
    update();
}

void StatisticsWindow::installCommands()
{
    onCommand(CmChiSquareTest, [this] { runTest(NoiseTest::ChiSquare); });
    onCommand(CmTTest, [this] { runTest(NoiseTest::TTest); });
    onCommand(CmFTest, [this] { runTest(NoiseTest::FTest); });
    onCommand(CmKsTest, [this] { runTest(NoiseTest::KolmogorovSmirnov); });
    onCommand(CmDriftTest, [this] { runTest(NoiseTest::Drift); });
    onCommand(chart::ui::CmDiagramColour, [this] { chooseDiagramColour(); });
    onCommand(chart::ui::CmBackgroundColour, [this] { chooseBackground(); });
    onCommand(chart::ui::CmFont, [this] { chooseFont(); });
    onCommand(chart::ui::CmCopy, [this] { copyToClipboard(); });
    // Relies on the five size commands having consecutive numbers: size 3 is CmPenSize1 + 2. The
    // size is captured by value, but penStyle_ is read when the command runs, so the current style
    // is kept.
    for (int size = 1; size <= 5; ++size)
        onCommand(chart::ui::CmPenSize1 + size - 1, [this, size] { setPen(size, penStyle_); });
    // Styles count from 0, so CmPenStyleSolid itself stands for style 0; the current pen size is
    // kept.
    for (int style = 0; style <= 4; ++style)
        onCommand(chart::ui::CmPenStyleSolid + style, [this, style] { setPen(penSize_, style); });
    // Save, Save as and Printer Setup do nothing in this window; it prints
    // like the other chart windows.
    for (platform::ui::CommandId cmd : {Command::Save, Command::SaveAs, Command::PrinterSetup}) onCommand(cmd, [] {});
    onCommand(Command::Print, [this] { print(); });
}

QString StatisticsWindow::print()
{
    // Asks the frame for its language now instead of using language_, which was fixed when the
    // window was made.
    const bool de = frameLanguage(frame()) == platform::German;
    chart::ui::Printer printer;
    QString pdf;
    if (printer.printsToFile()) {
        // Dashes stand in for the colons of the time, which Windows does not allow in file names.
        pdf = QDir(chart::ui::DataWindow::pdfFolder())
                  .filePath(QStringLiteral("ELVANO Statistics %1.pdf")
                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"))));
        printer.printToPdf(pdf);
    }
    printer.setOrientation(QPageLayout::Landscape);
    const std::unique_ptr<QPrinter> device = printer.deviceContext();
    QPainter p;
    // begin() can fail even with a device, for instance when the PDF file cannot be written. Both
    // cases end in the same message and an empty result.
    if (!device || !p.begin(device.get())) {
        platform::ui::messageBox(this,
                                 de ? QStringLiteral("Die Diagramme konnten nicht gedruckt werden.")
                                    : QStringLiteral("The charts could not be printed."),
                                 de ? QStringLiteral("Fehler") : QStringLiteral("Error"), platform::ui::mb::IconStop);
        return QString();
    }
    // The charts as the window lays them out, scaled to fill the page.
    const QRect page = p.viewport();
    const QSize area = sizeHint();
    // The smaller ratio keeps the proportions and makes both directions fit. A page of 7900 by
    // 5220 gives 10 and 9, so everything is scaled by 9.
    const qreal scale = std::min(qreal(page.width()) / area.width(), qreal(page.height()) / area.height());
    p.scale(scale, scale);
    {
        // The inner block destroys the device context before p.end() closes the painter it draws
        // with.
        chart::DeviceContext dc(p);
        for (const auto& c : charts_) c->Paint(dc);
    }
    // Ends the output before the message below tells the user that the file is written.
    p.end();
    // An empty name here means a real printer was used, which needs no message.
    if (pdf.isEmpty()) return pdf;
    platform::ui::messageBox(this,
                             (de ? QStringLiteral("Die Diagramme wurden in die PDF-Datei\n%1\ngeschrieben.")
                                 : QStringLiteral("The charts were written to the PDF file\n%1"))
                                 .arg(QDir::toNativeSeparators(pdf)),
                             QStringLiteral("Information"), platform::ui::mb::IconInformation);
    return pdf;
}

void StatisticsWindow::runTest(NoiseTest test)
{
    // The outcome must exist before the dialog, whose constructor picks the dialog resource from
    // outcome.test and keeps a copy.
    const TestOutcome outcome = runNoiseTest(test, stats_, results_, significanceLevel());
    NoiseTestDialog dialog(this, frameLanguage(frame()), outcome);
    platform::ui::execDialog(dialog);
}

void StatisticsWindow::chooseDiagramColour()
{
    std::array<QColor, 16>& table = chart::ui::customColours(WindowType, chart::ui::ColourTable::Diagram);
    std::vector<QColor> custom(table.begin(), table.end());
    const std::optional<QColor> c = platform::ui::services().choosers->chooseColor(this, QColor(0, 0, 255), custom);
    // Written back before the cancel check, so custom colours edited in the chooser survive even
    // if no colour is picked. The double bound allows for a list that comes back with a different
    // length.
    for (std::size_t i = 0; i < table.size() && i < custom.size(); ++i) table[i] = custom[i];
    if (!c) return;
    measuredColour_ = *c;
    rebuildMeasured();
}

void StatisticsWindow::chooseBackground()
{
    std::array<QColor, 16>& table = chart::ui::customColours(WindowType, chart::ui::ColourTable::Background);
    std::vector<QColor> custom(table.begin(), table.end());
    const std::optional<QColor> c = platform::ui::services().choosers->chooseColor(this, background_, custom);
    for (std::size_t i = 0; i < table.size() && i < custom.size(); ++i) table[i] = custom[i];
    if (!c) return;
    background_ = *c;
    // Background belongs to the diagrams and not to a series, so no series has to be rebuilt.
    for (auto& d : charts_) d->SetBackground(background_);
    update();
}

void StatisticsWindow::chooseFont()
{
    const std::optional<QFont> f = platform::ui::services().choosers->chooseFont(this, font_);
    if (!f) return;
    // The previous description is passed in with the new font, so this must run before it is
    // overwritten. Both fields change together to keep describing one font.
    fontDescription_ = chart::ui::describeFont(*f, fontDescription_);
    font_ = *f;
    for (auto& d : charts_) d->SetFont(font_);
    update();
}

void StatisticsWindow::copyToClipboard()
{
    // Nothing useful can be grabbed from an empty or minimised window; the clipboard then keeps
    // its contents.
    if (width() <= 0 || height() <= 0 || isMinimized()) {
        platform::ui::beep();
        return;
    }
    // grab() renders the widget through paintEvent(), so the picture has the window's present size
    // and shows the current colours and pens.
    const QPixmap image = grab();
    if (image.isNull()) {
        platform::ui::beep();
        return;
    }
    QGuiApplication::clipboard()->setPixmap(image);
    update();
}

void StatisticsWindow::setPen(int size, int style)
{
    penSize_ = size;
    penStyle_ = style;
    // Both fields must be stored first: rebuildMeasured() builds the pen from them and
    // updateMenu() reads them for the check marks.
    rebuildMeasured();
    updateMenu();
}

void StatisticsWindow::updateMenu()
{
    platform::ui::FrameWindow* f = frame();
    if (!f || !f->hasMenu()) return;
    f->updateCommands(this);
    // Every size and style item is set, not just the chosen one, so the mark on the previous
    // choice disappears.
    for (int size = 1; size <= 5; ++size) f->checkCommand(chart::ui::CmPenSize1 + size - 1, size == penSize_);
    for (int style = 0; style <= 4; ++style) f->checkCommand(chart::ui::CmPenStyleSolid + style, style == penStyle_);
}

// The result depends on penSize_, so it can change with each setPen(). A new window starts with
// size 2 and does not offer ThinPen.
unsigned StatisticsWindow::commandOffers() const
{
    using namespace resources::need;
    // The tests, the chart commands and printing; styled pens exist only one unit
    // wide.
    // The window prints its four charts.
    return ChiSquare | Tests | Copy | Chart | Print | (penSize_ == 1 ? ThinPen : 0u);
}

void StatisticsWindow::activated()
{
    if (frame()) platform::postMessage(frame(), ToolbarLayout2);
    updateMenu();
}

QString StatisticsWindow::positionText(QPoint p) const
{
    // The first chart's scale is applied to the whole window, so positions over the other three
    // charts are converted by it as well.
    const chart::Diagram& first = *charts_[0];
    const long double x = first.XToValue(Integer(p.x()));
    const long double y = std::fabs(first.YToValue(Integer(p.y())));
    return QStringLiteral("X: ") + cut6(svx::formatFixed(x, 0, 2)) + QStringLiteral("  Y: ") +
           cut6(svx::formatFixed(y, 0, 2));
}

void StatisticsWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Automatic background filling is off, so the area around the charts has to be painted here.
    p.fillRect(rect(), QColor(192, 192, 192));
    for (auto& d : charts_) {
        // Saving and restoring keeps painter settings made by one chart from affecting the next.
        p.save();
        {
            chart::DeviceContext dc(p);
            d->Paint(dc);
        }
        p.restore();
    }
}

void StatisticsWindow::mouseMoveEvent(QMouseEvent* e)
{
    writeFrameStatus(frame(), positionText(e->position().toPoint()));
    platform::ui::MdiChild::mouseMoveEvent(e);
}

// ---- command 44 ------------------------------------------------------------------

namespace {

QString missingText(int lang) { return QString::fromUtf8(resources::messageText(resources::Msg::NoiseMissing, lang)); }

QString unreadableText(const std::string& path, int lang)
{
    return QString::fromStdString(resources::Message{resources::Msg::NoiseUnreadable, {path}}.text(lang));
}

QString emptyText(bool left, int lang)
{
    // The side is passed as a message word, not as finished text, so that it can follow the
    // language given to text().
    const resources::MessageArg side =
        resources::MessageArg::word(left ? resources::Msg::WordLeftSide : resources::Msg::WordRightSide);
    return QString::fromStdString(resources::Message{resources::Msg::NoiseEmpty, {side}}.text(lang));
}

}  // namespace

StatisticsWindow* openNoiseStatistics(platform::ui::FrameWindow* frame, const QString& sampleFile, SignalKind kind)
{
    const int lang = frameLanguage(frame);
    const SampleFiles files = sampleFiles(sampleFile.toStdString(), kind);
    // Failures are stored here and shown after the block, when the wait cursor object is gone and
    // the message box gets the normal cursor.
    std::optional<QString> failure;
    StatisticsWindow* window = nullptr;
    {
        WaitCursor wait;
        try {
            // The left file is read first, so if both are missing or damaged the message concerns
            // the left one.
            const std::vector<BaseLineData> left = files::readHistogram(files.leftHistogram);
            const std::vector<BaseLineData> right = files::readHistogram(files.rightHistogram);
            // Reading and computing throw before the window is constructed, so those failures
            // leave no window to delete.
            window = new StatisticsWindow(frame, sampleFile, kind, computeNoiseStatistics(left, right));
        } catch (const files::FileError& e) {
            // A file that cannot be opened is taken as statistics not calculated yet; any other
            // file error names the unreadable path.
            failure = e.kind() == files::FileErrorKind::Open ? missingText(lang) : unreadableText(e.path(), lang);
        } catch (const NoiseStatisticsError& e) {
            // Only an empty histogram has its own text. Other statistics errors are reported as an
            // unreadable file, with the path of the side concerned.
            if (e.kind() == NoiseStatisticsError::EmptyHistogram)
                failure = emptyText(e.leftSide(), lang);
            else
                failure = unreadableText(e.leftSide() ? files.leftHistogram : files.rightHistogram, lang);
        }
    }
    if (failure) {
        showError(frame, *failure, lang);
        return nullptr;
    }
    frame->addChild(window);  // opens at the window's size hint
    if (frame->hasMenu()) frame->offerCommands(resources::need::Tests);
    return window;
}

}  // namespace elvano::analysis::ui
