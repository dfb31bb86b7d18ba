/*
 * Asks for a smoothing grade or for a Yes or No, and hands the answer back through the dialog's
 * result code and, for the grade, a field. Scroll moves pass through showGrade, which keeps field,
 * thumb and text in step, so OK can take its value from the text. The question dialogs turn Cancel
 * into No, so a caller need only compare with IDYES.
 */
#include "chart/ui/curvedialogs.h"

#include <algorithm>

#include "platform/ui/services.h"
#include "resources/core/smoothing_dialogs.h"
#include "types/scitext.h"

namespace elvano::chart::ui {

SmoothingDialog::SmoothingDialog(QWidget* parent, int languageOffset)
    : platform::ui::Dialog(parent, resources::fftSmoothingDialog(), languageOffset)
{
}

void SmoothingDialog::setupWindow()
{
    setScrollRange(resources::SmoothGradeScroll, 0, 100);
    // The thumb starts where the grade shown is.
    showGrade(1);
}

// Clamping here lets onScroll add its steps unchecked: a page left from 5 gives -5 and shows 0, a
// page right from 95 shows 100.
void SmoothingDialog::showGrade(int grade)
{
    grade_ = std::clamp(grade, 0, 100);
    setScrollPos(resources::SmoothGradeScroll, grade_);
    setText(resources::SmoothGradeText, QString::number(grade_));
}

void SmoothingDialog::onScroll(int id, platform::ui::Scroll move, int pos)
{
    if (id != resources::SmoothGradeScroll) return;
    using platform::ui::Scroll;
    switch (move) {
    case Scroll::LineLeft: showGrade(grade_ - 1); break;
    case Scroll::LineRight: showGrade(grade_ + 1); break;
    case Scroll::PageLeft: showGrade(grade_ - 10); break;
    case Scroll::PageRight: showGrade(grade_ + 10); break;
    case Scroll::Thumb: showGrade(pos); break;
    // These two moves leave the grade as it is.
    case Scroll::Left:
    case Scroll::Right: break;
    }
}

void SmoothingDialog::onCommand(int id)
{
    if (id == platform::IDOK) {
        // The grade is read back from the text as an unsigned number.
        bool ok = false;
        const uint g = text(resources::SmoothGradeText).trimmed().toUInt(&ok);
        // Text that is no unsigned number, such as an empty field or "-5", gives 0, and 250 gives
        // 100. The limit is applied before the cast, so a huge number cannot turn negative.
        grade_ = ok ? static_cast<int>(std::min<uint>(g, 100)) : 0;
        endDialog(platform::IDOK);
        return;
    }
    if (id == platform::IDCANCEL) {
        grade_ = 0;
        endDialog(platform::IDCANCEL);
        return;
    }
    platform::ui::Dialog::onCommand(id);
}

int askSmoothingGrade(QWidget* owner, int languageOffset, bool* ok)
{
    SmoothingDialog d(owner, languageOffset);
    const bool pressedOk = platform::ui::execDialog(d) == platform::IDOK;
    if (ok) *ok = pressedOk;
    return pressedOk ? d.grade() : 0;
}

void YesNoDialog::onCommand(int id)
{
    if (id == platform::IDYES || id == platform::IDNO) {
        endDialog(id);
        return;
    }
    // Callers see a No here, never IDCANCEL.
    if (id == platform::IDCANCEL) {
        endDialog(platform::IDNO);
        return;
    }
    platform::ui::Dialog::onCommand(id);
}

GaussResultsDialog::GaussResultsDialog(QWidget* parent, int languageOffset, Real median, Real width, Real area)
    : YesNoDialog(parent, resources::gaussResultsDialog(), languageOffset), median_(median), width_(width), area_(area)
{
}

void GaussResultsDialog::setupWindow()
{
    // Five decimals, no leading blanks.
    setText(resources::GaussMedian, QString::fromStdString(svx::formatFixed(median_.value(), 0, 5)));
    setText(resources::GaussWidth, QString::fromStdString(svx::formatFixed(width_.value(), 0, 5)));
    setText(resources::GaussArea, QString::fromStdString(svx::formatFixed(area_.value(), 0, 5)));
}

}  // namespace elvano::chart::ui
