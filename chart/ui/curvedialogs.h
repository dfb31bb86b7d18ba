// The dialogs of the curve commands: the grade of the FFT smoothing, the
// results of the Gaussian fit, and the Yes/No question of the edited-data
// merge.  They are shared by every window that smooths, fits or merges.
#pragma once

#include "platform/ui/dialog.h"
#include "types/svxtypes.h"

namespace elvano::chart::ui {

// "Smoothing with FFT": the grade 0..100 on scroll bar 1020, shown in text
// 900.  Lines move it by 1, pages by 10, the thumb sets it; it is kept to
// 0..100 and the thumb follows it.  OK reads the grade back from the text;
// Cancel makes it 0.
class SmoothingDialog : public platform::ui::Dialog {
public:
    SmoothingDialog(QWidget* parent, int languageOffset);
    int grade() const { return grade_; }

protected:
    void setupWindow() override;
    void onCommand(int id) override;
    void onScroll(int id, platform::ui::Scroll move, int pos) override;

private:
    void showGrade(int grade);
    int grade_ = 1;
};

// Runs the smoothing dialog.  Returns the grade (0 after Cancel); ok tells
// whether the user pressed OK.
int askSmoothingGrade(QWidget* owner, int languageOffset, bool* ok = nullptr);

// A dialog answered with Yes (6) or No (7); closing it otherwise counts as No.
class YesNoDialog : public platform::ui::Dialog {
public:
    using platform::ui::Dialog::Dialog;

protected:
    void onCommand(int id) override;
};

// "Results...": median, width and area of a Gaussian fit with 5 decimals.
class GaussResultsDialog : public YesNoDialog {
public:
    GaussResultsDialog(QWidget* parent, int languageOffset, Real median, Real width, Real area);

protected:
    void setupWindow() override;

private:
    Real median_, width_, area_;
};

}  // namespace elvano::chart::ui
