// Printing: the print chart on a PDF page (rendered back to pixels), the
// abort and failure paths, the print-progress state and the print sequence
// of a chart window.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTimer>

#include "chart/ui/chartoptions.h"
#include "chart/ui/printdiagram.h"
#include "tests/support/testsupport.h"

using namespace elvano::chart;

using namespace elvano::chart::ui;

namespace {

// Renders page 1 of a PDF at dpi into an image (pdftoppm, argument list).
QImage renderPdf(const std::string& pdf, int dpi, const svxtest::TempDir& dir)
{
    // pdftoppm appends .png to this name itself, and -singlefile keeps it from adding a page
    // number. A second call with the same directory overwrites the file, which does no harm as the
    // image is already loaded.
    const QString out = QString::fromStdString(dir.file("page"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), QString::fromStdString(pdf), out});
    // A missing program, a timeout and a bad exit code all end in a null image, so callers have to
    // test isNull before they read pixels.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QImage();
    return QImage(out + QStringLiteral(".png"));
}

// Looks at a square of 2r + 1 pixels around the nearest pixel, so that small rounding differences
// don't matter. Pixels outside the image count as light.
bool darkNear(const QImage& img, double x, double y, int r)
{
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int px = static_cast<int>(x + 0.5) + dx, py = static_cast<int>(y + 0.5) + dy;
            if (img.valid(px, py) && qGray(img.pixel(px, py)) < 100) return true;
        }
    return false;
}

// Longest run of dark pixels in column x.
int darkRun(const QImage& img, int x)
{
    // The limit of 140 is more generous than the 100 used elsewhere, so a line blurred over two
    // columns still counts. One light pixel restarts the count. The column must lie inside the
    // image, as it isn't checked here.
    int best = 0, run = 0;
    for (int y = 0; y < img.height(); ++y) {
        if (qGray(img.pixel(x, y)) < 140)
            best = std::max(best, ++run);
        else
            run = 0;
    }
    return best;
}

// Records what the print code does to its window: the last enabled state and how often the focus
// was taken.
class FakeWindow : public PrintProgress::Window {
public:
    bool enabled = true;
    int focused = 0;
    int disabledCount = 0;
    void setPrintingEnabled(bool e) override
    {
        enabled = e;
        if (!e) ++disabledCount;
    }
    void takeFocus() override { ++focused; }
};

// Derives from both dialog interfaces, so one class can serve as progress dialog and as printing
// dialog.
class FakeDialog : public PrintProgress::Dialog, public StatusDialog {
public:
    explicit FakeDialog(int& closed) : closed_(closed) {}
    void close() override { ++closed_; }

private:
    // The counter belongs to the test and not to the dialog, because the dialog is handed over by
    // unique_ptr and may be destroyed before the count is read. It has to outlive the dialog.
    int& closed_;
};

}  // namespace

TEST(PrintDiagramPdf, PageShowsTheChartInsideThePrintableArea)
{
    svxtest::TempDir dir;
    const std::string pdf = dir.file("chart.pdf");
    Printer printer;
    printer.printToPdf(QString::fromStdString(pdf));
    ASSERT_TRUE(printer.printsToFile());
    const QSizeF mm = printer.printableSizeMm();
    const QSize size = printChartSize(static_cast<int>(mm.width()), static_cast<int>(mm.height()));
    PrintDiagram d(nullptr, PrintChartLeft, PrintChartTop, static_cast<Integer>(size.width()),
                   static_cast<Integer>(size.height()), Real(0), Real(10), Real(0), Real(10), Real(1), Real(2),
                   StandardFlags, AxisNumeric, "Printed", "X", "Y", EdArray{}, 0, printer);
    d.SetBackground(QColor(255, 255, 255));
    QFont f;
    f.setPixelSize(printerFontHeight(18));
    d.SetFont(f);
    const Integer id = d.AddSeries(KindLine, 0, makePen(PsSolid, 1, QColor(0, 0, 0)));
    // X and Y are equal at each point, so the curve must pass through (v, v) for any v in the
    // range, which the pixel checks below use.
    for (int i = 0; i <= 10; ++i) d.AddPoint(id, Real(i), Real(i));
    const PrintResult r = d.Paint(2);
    ASSERT_EQ(r.outcome, PrintResult::Printed) << r.message.toStdString();
    EXPECT_EQ(r.outputFile.toStdString(), pdf);
    ASSERT_EQ(svxtest::readText(pdf).substr(0, 5), "%PDF-");

    const int dpi = 100;
    const QImage page = renderPdf(pdf, dpi, dir);
    ASSERT_FALSE(page.isNull()) << "pdftoppm could not render the page";
    // Geometry of the page in pixels: 0.1 mm units from the printable
    // corner, scaled down so that the chart and the titles below it fit.
    std::unique_ptr<QPrinter> dev = printer.deviceContext();
    // The expected positions come from a device of the same printer, so the test follows whatever
    // page size and margins it has.
    const QRectF area = dev->pageLayout().paintRect(QPageLayout::Millimeter);
    // The chart is 100 units from the corner and needs 3 more on the right and 50 below. On a
    // printable area of 190 by 277 mm the chart is 2070 by 3070, which gives 1900 / 2173 and 2770
    // / 3220; the smaller one, about 0.86, applies to both directions.
    const double fit =
        std::min({1.0, area.width() * 10 / (100 + size.width() + 3), area.height() * 10 / (100 + size.height() + 50)});
    ASSERT_LT(fit, 1.0) << "the formulas overfill the page";
    // Ten units are one millimetre before shrinking, and 25.4 millimetres are dpi pixels. The
    // printable corner is added unscaled, since only the chart is shrunk.
    auto pxX = [&](double units) { return (area.left() + units * fit / 10) * dpi / 25.4; };
    auto pxY = [&](double units) { return (area.top() + units * fit / 10) * dpi / 25.4; };
    // The frame's left and right sides are long dark lines.
    const int left = static_cast<int>(pxX(100) + 0.5), right = static_cast<int>(pxX(100 + size.width()) + 0.5);
    // The side may fall on a neighbouring column after rounding, so the best of five columns is
    // taken.
    int leftRun = 0, rightRun = 0;
    for (int dx = -2; dx <= 2; ++dx) {
        leftRun = std::max(leftRun, darkRun(page, left + dx));
        rightRun = std::max(rightRun, darkRun(page, right + dx));
    }
    const double frameHeight = size.height() * fit / 10 * dpi / 25.4;
    // Text or grid lines crossing the column give only short dark runs; a run of nearly the full
    // height can only be the side of the frame.
    EXPECT_GT(leftRun, 0.95 * frameHeight);
    EXPECT_GT(rightRun, 0.95 * frameHeight);
    EXPECT_LT(right, page.width());
    // Nothing dark right of the frame.
    int beyond = 0;
    // Starts four pixels further right so that the width and blur of the frame line itself are not
    // counted.
    for (int x = right + 4; x < page.width(); ++x)
        for (int y = 0; y < page.height(); ++y)
            if (qGray(page.pixel(x, y)) < 100) ++beyond;
    EXPECT_EQ(beyond, 0);
    // The curve passes through (5, 5) and (9, 9).
    for (int v : {2, 5, 9}) {
        // Y is subtracted because chart units grow downwards on the page while values grow
        // upwards.
        const double ux = d.originX() + v * d.xScale(), uy = d.originY() - v * d.yScale();
        EXPECT_TRUE(darkNear(page, pxX(ux), pxY(uy), 2)) << v;
    }
    // Away from the curve, inside the frame, the page is light (the grid is grey).
    const double ux = d.originX() + 8 * d.xScale(), uy = d.originY() - 2 * d.yScale();
    // The seven pixels in both directions lead away from the grid crossing at (8, 2) into an empty
    // cell.
    EXPECT_FALSE(darkNear(page, pxX(ux) + 7, pxY(uy) + 7, 1));
}

TEST(PrintDiagramPdf, AbortStopsTheJobAndLeavesNoFile)
{
    svxtest::TempDir dir;
    const std::string pdf = dir.file("aborted.pdf");
    Printer printer;
    printer.printToPdf(QString::fromStdString(pdf));
    PrintDiagram d(nullptr, 100, 100, 1000, 800, Real(0), Real(10), Real(0), Real(10), Real(1), Real(1), StandardFlags,
                   AxisNumeric, "", "", "", EdArray{}, 0, printer);
    const Integer id = d.AddSeries(KindLine, 0);
    // The X values run from 0 to 9.995 and stay inside the range. The large number of points keeps
    // the job busy long enough for the abort function to be asked several times.
    for (int i = 0; i < 2000; ++i) d.AddPoint(id, Real(i / 200.0L), Real(i % 10));
    int calls = 0;
    // Answers true twice and false the third time. The count of exactly 3 checked below shows that
    // the job doesn't ask again once it was told to stop.
    d.setAbortProc([&] { return ++calls < 3; });
    const PrintResult r = d.Paint(1);
    EXPECT_EQ(r.outcome, PrintResult::Aborted);
    EXPECT_EQ(calls, 3);
    // An aborted job must take its partly written output away, so that no broken PDF is left for
    // the user.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
}

TEST(PrintDiagramPdf, UnwritableOutputIsReportedAsFailure)
{
    svxtest::TempDir dir;
    Printer printer;
    // The directory doesn't exist, so the output can't be opened. This has to come back as Failed
    // with a message, distinct from a job the user aborted.
    printer.printToPdf(QString::fromStdString(dir.file("missing/dir/chart.pdf")));
    PrintDiagram d(nullptr, 100, 100, 1000, 800, Real(0), Real(10), Real(0), Real(10), Real(1), Real(1), StandardFlags,
                   AxisNumeric, "", "", "", EdArray{}, 0, printer);
    const PrintResult r = d.Paint(1);
    EXPECT_EQ(r.outcome, PrintResult::Failed);
    EXPECT_FALSE(r.message.isEmpty());
}

TEST(PrintDiagramPdf, PrintingDialogLivesAsLongAsThePrintChart)
{
    // Nothing is painted in this test, so the path is never written to.
    Printer printer(QStringLiteral("/nonexistent/x.pdf"));
    int closed = 0;
    {
        PrintDiagram d(nullptr, 100, 100, 1000, 800, Real(0), Real(10), Real(0), Real(10), Real(1), Real(1),
                       StandardFlags, AxisNumeric, "", "", "", EdArray{}, 0, printer,
                       std::make_unique<FakeDialog>(closed));
        EXPECT_EQ(closed, 0);
        // Done already closes the dialog. The check after the block makes sure that the
        // destructor, which runs later, doesn't close it a second time.
        d.Done();
        EXPECT_EQ(closed, 1);
    }
    EXPECT_EQ(closed, 1);
}

TEST(PrintChartLayout, RectangleFromThePrintableSize)
{
    // Ten units per millimetre, plus 300 on the long side and 170 on the short one: 2770 + 300 and
    // 1900 + 170. For a square the height gets the 300, as in portrait.
    EXPECT_EQ(printChartSize(277, 190), QSize(3070, 2070));  // landscape
    EXPECT_EQ(printChartSize(190, 277), QSize(2070, 3070));  // portrait
    EXPECT_EQ(printChartSize(200, 200), QSize(2170, 2300));  // square counts as portrait
    // The height is multiplied by 3.5: 18 gives 63 and 10 gives 35.
    EXPECT_EQ(printerFontHeight(18), 63);
    EXPECT_EQ(printerFontHeight(10), 35);
}

TEST(PrintProgressState, StartDisablesEndEnablesAndCancelStops)
{
    PrintProgress progress;
    FakeWindow w;
    int closed = 0;
    progress.Start(w, [&](PrintProgress&) { return std::make_unique<FakeDialog>(closed); });
    EXPECT_TRUE(progress.active());
    EXPECT_FALSE(w.enabled);
    EXPECT_TRUE(progress.AbortProc());
    FakeWindow other;
    // Only one job can run at a time. The second call must throw before it touches its window,
    // otherwise that window would stay disabled with no End to enable it again.
    EXPECT_THROW(progress.Start(other, nullptr), std::logic_error);
    EXPECT_TRUE(other.enabled);
    progress.Cancel();
    // Cancel only makes AbortProc answer false, which the print code has to ask for. The job still
    // needs its End, which enables the window, gives it the focus and closes the dialog.
    EXPECT_FALSE(progress.AbortProc());
    progress.End();
    EXPECT_FALSE(progress.active());
    EXPECT_TRUE(w.enabled);
    EXPECT_EQ(w.focused, 1);
    EXPECT_EQ(closed, 1);
    // A new job starts with the abort flag cleared.
    progress.Start(w, nullptr);
    EXPECT_TRUE(progress.AbortProc());
    progress.End();
}

TEST(PrintSequence, PrintsWithTheWindowDisabledAndKeepsTheFont)
{
    svxtest::TempDir dir;
    const std::string pdf = dir.file("seq.pdf");
    Printer printer;
    printer.printToPdf(QString::fromStdString(pdf));
    PrintProgress progress;
    FakeWindow w;
    ChartSettings settings;
    // A width that differs from the 1 expected in the callback, to show that the pen handed over
    // for printing doesn't simply copy the settings.
    settings.penSize = 3;
    setCaption(settings.title, "Title");
    int closedProgress = 0, closedPrinting = 0;
    bool disabledWhileAdding = false;
    int printerFontPixels = 0;
    const Real xs[] = {Real(0), Real(1), Real(2)}, ys[] = {Real(1), Real(4), Real(9)};
    PrintRequest req{Real(0), Real(2), Real(0), Real(10), Real(1), Real(2)};
    // Runs inside printChart, so it is the one place where the state during the job can be seen;
    // afterwards the window is enabled again. The captured locals must live until printChart has
    // returned.
    req.addCurves = [&](PrintDiagram& d, const QPen& pen) {
        disabledWhileAdding = !w.enabled && progress.active();
        // The printer font is already set when the curves are added: 18 times 3.5 is 63.
        printerFontPixels = d.font().pixelSize();
        EXPECT_EQ(pen.color(), QColor(0, 0, 0));
        EXPECT_EQ(pen.width(), 1);
        const Integer id = d.AddSeries(KindLine, 0, pen);
        for (int i = 0; i < 3; ++i) d.AddPoint(id, xs[i], ys[i]);
    };
    req.progressDialog = [&](PrintProgress&) { return std::make_unique<FakeDialog>(closedProgress); };
    req.printingDialog = [&] { return std::make_unique<FakeDialog>(closedPrinting); };
    const PrintResult r = printChart(printer, progress, w, settings, req);
    EXPECT_EQ(r.outcome, PrintResult::Printed) << r.message.toStdString();
    EXPECT_TRUE(disabledWhileAdding);
    EXPECT_EQ(printerFontPixels, 63);
    // The enlarged height is for the print chart only. If 63 were left in the settings, the second
    // job would enlarge it once more and the screen font would change as well.
    EXPECT_EQ(settings.font.height, 18);
    EXPECT_TRUE(w.enabled);
    EXPECT_EQ(w.focused, 1);
    EXPECT_EQ(closedProgress, 1);
    // The two dialogs are counted apart, as each must be closed exactly once by the end of the
    // job.
    EXPECT_EQ(closedPrinting, 1);
    EXPECT_FALSE(progress.active());
    EXPECT_EQ(svxtest::readText(pdf).substr(0, 5), "%PDF-");
    // Printing again keeps the font height.
    printChart(printer, progress, w, settings, req);
    EXPECT_EQ(settings.font.height, 18);
}

TEST(PrintSequence, CancelInTheProgressDialogStopsTheJob)
{
    svxtest::TempDir dir;
    const std::string pdf = dir.file("cancel.pdf");
    Printer printer;
    printer.printToPdf(QString::fromStdString(pdf));
    PrintProgress progress;
    FakeWindow w;
    ChartSettings settings;
    int closed = 0;
    PrintRequest req{Real(0), Real(10), Real(0), Real(10), Real(1), Real(1)};
    req.addCurves = [](PrintDiagram& d, const QPen& pen) {
        const Integer id = d.AddSeries(KindLine, 0, pen);
        for (int i = 0; i < 3000; ++i) d.AddPoint(id, Real(i / 300.0L), Real(i % 7));
    };
    // The user presses Cancel as soon as the dialog gets events.
    req.progressDialog = [&](PrintProgress& p) {
        // A timer of 0 fires when events are next processed, not at once. The job can therefore be
        // cancelled only if printing lets events through while it works.
        QTimer::singleShot(0, [&p] { p.Cancel(); });
        return std::make_unique<FakeDialog>(closed);
    };
    const PrintResult r = printChart(printer, progress, w, settings, req);
    EXPECT_EQ(r.outcome, PrintResult::Aborted);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
    // A cancelled job has to clean up like a finished one, or the window would stay disabled for
    // good.
    EXPECT_TRUE(w.enabled);
    EXPECT_EQ(closed, 1);
}

TEST(PrinterObject, SelectingAnUnknownPrinterChangesNothing)
{
    Printer printer(QStringLiteral("/tmp/fallback.pdf"));
    const QString before = printer.deviceName();
    EXPECT_FALSE(printer.select(QStringLiteral("no printer of this name")));
    EXPECT_EQ(printer.deviceName(), before);
    // The result depends on the machine: the path given to the constructor is used for output only
    // where no printer is installed.
    if (!printer.hasPrinter()) {
        EXPECT_TRUE(printer.printsToFile());
        EXPECT_EQ(printer.outputFile(), QStringLiteral("/tmp/fallback.pdf"));
    }
    // A count below 1 is raised to 1 instead of being refused.
    printer.setCopies(0);
    EXPECT_EQ(printer.copies(), 1);
    printer.setOrientation(QPageLayout::Landscape);
    const QSizeF mm = printer.printableSizeMm();
    EXPECT_GT(mm.width(), mm.height());
}

TEST(PrintDiagramPdf, CurvesAsHeavyAsThePenSizeAndAThreeUnitFrame)
{
    svxtest::TempDir dir;
    Printer printer;
    const QSizeF mm = printer.printableSizeMm();
    const QSize size = printChartSize(static_cast<int>(mm.width()), static_cast<int>(mm.height()));
    std::unique_ptr<QPrinter> dev = printer.deviceContext();
    const QRectF area = dev->pageLayout().paintRect(QPageLayout::Millimeter);
    const double fit =
        std::min({1.0, area.width() * 10 / (100 + size.width() + 3), area.height() * 10 / (100 + size.height() + 50)});
    const int dpi = 300;
    // Pixels per chart unit after shrinking. With a fit of about 0.86 this is close to one pixel,
    // so the widths measured below are nearly the numbers of units.
    const double pxPerUnit = fit / 10 * dpi / 25.4;
    // Prints one horizontal line at Y = 5 and returns the page as an image. Origin and line height
    // are passed out in chart units because the chart is gone when the lambda returns. With only
    // the frame flag set, no grid or label can darken the measured column.
    auto printLine = [&](int thickness, const std::string& name, int& originX, double& lineY) {
        const std::string pdf = dir.file(name);
        printer.printToPdf(QString::fromStdString(pdf));
        PrintDiagram d(nullptr, PrintChartLeft, PrintChartTop, static_cast<Integer>(size.width()),
                       static_cast<Integer>(size.height()), Real(0), Real(10), Real(0), Real(10), Real(0), Real(0),
                       DfFrame, AxisNumeric, "", "", "", EdArray{}, 0, printer);
        const Integer id = d.AddSeries(KindLine, 0, makePen(PsSolid, 1, QColor(0, 0, 0)));
        d.AddPoint(id, Real(0), Real(5));
        d.AddPoint(id, Real(10), Real(5));
        EXPECT_EQ(d.Paint(thickness).outcome, PrintResult::Printed);
        originX = d.originX();
        lineY = d.originY() - 5 * d.yScale();
        return renderPdf(pdf, dpi, dir);
    };
    // Counts dark pixels in the given part of a column, whether they touch or not. The part has to
    // lie inside the image.
    auto darkRunAt = [](const QImage& img, int x, int y0, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            if (qGray(img.pixel(x, y)) < 128) ++n;
        return n;
    };
    for (int t : {1, 5}) {
        int ox = 0;
        double ly = 0;
        const QImage page = printLine(t, "t" + std::to_string(t) + ".pdf", ox, ly);
        ASSERT_FALSE(page.isNull());
        const int x = static_cast<int>((area.left() + (ox + 2000) * fit / 10) * dpi / 25.4);
        const int y = static_cast<int>((area.top() + ly * fit / 10) * dpi / 25.4);
        // The bundle reaches t + 2 units above and below the line.
        const double expected = (2 * t + 5) * pxPerUnit;
        // Two times t + 2 and the line itself make 2t + 5 units: 7 for size 1 and 15 for size 5.
        // The tolerance of 2 pixels is small enough to tell the two apart.
        EXPECT_NEAR(darkRunAt(page, x, y - 40, y + 40), expected, 2.0) << t;
        // The frame: three units wide at the left edge.
        if (t == 1) {
            // Half the height of the frame, far from its corners, so that only the left side is
            // crossed.
            const int fy = static_cast<int>((area.top() + (PrintChartTop + size.height() / 2) * fit / 10) * dpi / 25.4);
            int run = 0;
            // Starts 5 units left of the frame and scans a little over 10 units, which covers the
            // whole line width on both sides of the edge.
            const int fx = static_cast<int>((area.left() + (PrintChartLeft - 5) * fit / 10) * dpi / 25.4);
            for (int xx = fx; xx < fx + static_cast<int>(10 * pxPerUnit) + 2; ++xx)
                if (qGray(page.pixel(xx, fy)) < 128) ++run;
            EXPECT_NEAR(run, 3 * pxPerUnit, 1.5);
        }
    }
}
