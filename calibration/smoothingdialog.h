// The smoothing dialog: the grade of smoothing (the window width of the FFT
// smoothing in points, 0..100) chosen on a scroll bar.
#pragma once

#include "dialog.h"

namespace calibration {

class SmoothingDialog : public platform::Dialog {
public:
    SmoothingDialog(QWidget* parent, int languageOffset);
    // The grade shown when the dialog ended with OK; 0 after Cancel.
    int grade() const { return grade_; }

protected:
    void setupWindow() override;
    void onCommand(int id) override;
    void onScroll(int id, platform::Scroll move, int pos) override;

private:
    void showGrade(int grade);
    int grade_ = 1;
};

// Runs the dialog; returns the grade, 0 when the user cancelled.
int askSmoothingGrade(QWidget* owner, int languageOffset);

}  // namespace calibration
