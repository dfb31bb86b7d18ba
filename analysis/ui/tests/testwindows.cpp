/*
 * Builds a repeatable chromatogram and a window around it through which the statistics commands
 * can be tried without a real signal window. The window registers two callbacks when it is
 * constructed: one hands out its sample, the other keeps the last outcome in lastOutcome. A test
 * then looks up the statistics windows that resulted among the frame's children.
 */
#include "analysis/ui/tests/testwindows.h"

#include <cmath>
#include <random>

#include "analysis/ui/analysisui.h"
#include "analysis/ui/statisticswindow.h"
#include "files/core/limitsfile.h"

namespace analysistest {

Sample generatedSample(unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 0.0002);
    Sample s;
    for (int i = 0; i <= 800; ++i) {
        const double t = 0.05 * i;
        double y = 0.02 + 0.0001 * t + noise(rng) + 0.5 * std::exp(-0.5 * std::pow((t - 20) / 1.5, 2));
        // Hits i = 13, 110, 207 and so on up to 789, nine points in all.
        if (i % 97 == 13) y += 0.003;  // spikes the cleaning removes
        // Counts first, so the points lie at indices 1 to 801 and s.n is the last index in use.
        ++s.n;
        s.t[s.n] = t;
        s.y[s.n] = y;
    }
    return s;
}

void writeLimits(const std::string& path, double gr1, double gr2, double gr3, double gr4)
{
    grenzen g;
    g.gr1 = gr1;
    g.gr2 = gr2;
    g.gr3 = gr3;
    g.gr4 = gr4;
    elvano::files::writeLimits(path, g);
}

TestSignalWindow::TestSignalWindow(elvano::platform::ui::FrameWindow* frame, const QString& file,
                                   elvano::analysis::SignalKind k, const Sample& s)
    : elvano::platform::ui::MdiChild(frame), sampleFile(file), kind(k), sample(s)
{
    setWindowTitle(file + QStringLiteral(" Conc.-Signal"));
    elvano::analysis::ui::installStatisticsCommands(
        *this,
        [this] {
            // Filled at each call, so a sample changed after construction is what the command
            // sees.
            elvano::analysis::ui::SignalWindowData data;
            data.sampleFile = sampleFile;
            data.kind = kind;
            data.x = sample.t.first();
            data.y = sample.y.first();
            data.n = sample.n;
            return data;
        },
        settings, choice, [this](elvano::analysis::ui::StatisticsOutcome o) { lastOutcome = o; });
}

std::vector<QWidget*> statisticsWindows(elvano::platform::ui::FrameWindow& frame)
{
    std::vector<QWidget*> out;
    for (elvano::platform::ui::MdiChild* c : frame.childWindows())
        if (qobject_cast<elvano::analysis::ui::StatisticsWindow*>(c)) out.push_back(c);
    return out;
}

}  // namespace analysistest
