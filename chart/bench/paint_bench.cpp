// Painting speed of a full-screen chart: a 5000-point line series, and the
// ten-file marker overlay of the multi-file molar mass window, each painted
// into a 1600 x 1200 image.  A repaint should stay well under the 16 ms of
// a screen frame.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chart/core/diagram.h"

using namespace elvano::chart;

namespace {

constexpr int ImageW = 1600, ImageH = 1200;

std::unique_ptr<Diagram> makeChart(const EdArray& legend, Integer legendCount)
{
    auto d = std::make_unique<Diagram>(nullptr, 10, 10, ImageW - 20, ImageH - 20, Real(0), Real(50), Real(0), Real(100),
                                       Real(5), Real(10), StandardFlags, AxisNumeric, "Eluogram", "Elution volume [ml]",
                                       "Signal [mV]", legend, legendCount);
    d->SetBackground(QColor(255, 255, 255));
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(18);
    f.setBold(true);
    d->SetFont(f);
    return d;
}

// The image is allocated once outside the timed loop; clearing it, setting up the painter and
// painting are all part of the measured time.
void paint(benchmark::State& state, Diagram& d)
{
    // Format_RGB32 is one of the formats for which DeviceContext can write pixels directly instead
    // of going through QPainter.
    QImage img(ImageW, ImageH, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(QColor(255, 255, 255));
        QPainter p(&img);
        DeviceContext dc(p);
        d.Paint(dc);
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
}

// A damped sine over x = 0 to 49.99. Its values stay within 50 - 45 = 5 and 50 + 45 = 95, inside
// the 0 to 100 given to makeChart.
void BM_Line5000(benchmark::State& state)
{
    auto d = makeChart(EdArray{}, 0);
    const Integer id = d->AddSeries(KindLine, 0, makePen(PsSolid, static_cast<int>(state.range(0)), Qt::blue));
    for (int i = 0; i < 5000; ++i) {
        const long double x = i / 100.0L;
        d->AddPoint(id, Real(x), Real(50 + 45 * std::sin(x * 0.7L) * std::exp(-x / 60)));
    }
    paint(state, *d);
}
// The argument is the pen width; 1 and 2 take different branches in DeviceContext::LineTo.
BENCHMARK(BM_Line5000)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_MarkerOverlay10Files(benchmark::State& state)
{
    EdArray legend{};
    // Legend entries are filled from element 1, giving "sample-01.qzm" to "sample-10.qzm".
    for (int i = 1; i <= 10; ++i) std::snprintf(legend[i].data, 129, "sample-%02d.qzm", i);
    auto d = makeChart(legend, 10);
    for (int f = 1; f <= 10; ++f) {
        // Hues lie 36 degrees apart; the tenth, 360, wraps to 0.
        const QColor c = QColor::fromHsv((f * 36) % 360, 255, 200);
        const Integer id = d->AddSeries(static_cast<Integer>(f + 4), 0, makePen(PsSolid, 2, c));
        for (int i = 0; i < 5000; ++i) {
            const long double x = i / 100.0L;
            // Ten bell curves centred at x = 25, each raised 8 above the one before and a little
            // wider, so the markers of neighbouring series overlap.
            d->AddPoint(id, Real(x), Real(f * 8 + 30 * std::exp(-(x - 25) * (x - 25) / (40 + 5 * f))));
        }
    }
    paint(state, *d);
}
BENCHMARK(BM_MarkerOverlay10Files)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before QGuiApplication is constructed, which picks the platform plugin; a value
    // already in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the arguments it knows, so what is left over is an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
