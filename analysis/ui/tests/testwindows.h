// Fixtures of the analysis window tests: the program's frame recording the
// messages posted to it, a small signal window that offers commands 46 and
// 44 as the signal windows do, and a generated sample.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "analysis/ui/statisticscommand.h"
#include "platform/ui/mdichild.h"
#include "shell/ui/svxframe.h"
#include "tests/support/testsupport.h"

namespace analysistest {

class RecordingFrame : public elvano::shell::ui::SvxFrame {
public:
    explicit RecordingFrame(const QString& workDir) : elvano::shell::ui::SvxFrame(workDir) {}
    bool onMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override
    {
        messages.push_back(message);
        return elvano::shell::ui::SvxFrame::onMessage(message, wParam, lParam);
    }
    std::vector<int> messages;
};

// A chromatogram: a sloping baseline with noise and a few spikes, a peak at
// 20 min; points every 0.05 min from 0 to 40 min.
struct Sample {
    Mess t{}, y{};
    long n = 0;
};
Sample generatedSample(unsigned seed = 1);

// Writes the limits file of the sample.
void writeLimits(const std::string& path, double gr1, double gr2, double gr3, double gr4);

class TestSignalWindow : public elvano::platform::ui::MdiChild {
public:
    TestSignalWindow(elvano::platform::ui::FrameWindow* frame, const QString& sampleFile,
                     elvano::analysis::SignalKind kind, const Sample& sample);
    elvano::analysis::ui::StatisticsSettings settings;
    elvano::analysis::ui::BaselineChoice choice;
    elvano::analysis::ui::StatisticsOutcome lastOutcome = elvano::analysis::ui::StatisticsOutcome::Cancelled;
    QString sampleFile;
    elvano::analysis::SignalKind kind;
    Sample sample;
};

// The statistics windows among the frame's children.
std::vector<class QWidget*> statisticsWindows(elvano::platform::ui::FrameWindow& frame);

}  // namespace analysistest
