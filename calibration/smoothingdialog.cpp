/*
 * Keeps three copies of one number in step: the member grade_, the thumb of the scroll bar and the
 * text field. Scroll moves end in showGrade, which limits the value and writes all three. OK reads
 * the text back instead of trusting grade_, and Cancel sets 0.
 */
#include "smoothingdialog.h"

#include <algorithm>

#include "services.h"
#include "smoothing_dialog.h"

namespace calibration {

SmoothingDialog::SmoothingDialog(QWidget* parent, int languageOffset)
    : platform::Dialog(parent, res::smoothingDialog(), languageOffset)
{
}

void SmoothingDialog::setupWindow()
{
    setScrollRange(res::SmoothingScroll, 0, 100);
    // The thumb starts where the grade shown is.
    showGrade(1);
}

void SmoothingDialog::showGrade(int grade)
{
    // Limiting here lets the scroll steps overshoot: a page right from 95 asks for 105 and shows
    // 100.
    grade_ = std::clamp(grade, 0, 100);
    setScrollPos(res::SmoothingScroll, grade_);
    setText(res::SmoothingGrade, QString::number(grade_));
}

void SmoothingDialog::onScroll(int id, platform::Scroll move, int pos)
{
    if (id != res::SmoothingScroll) return;
    using platform::Scroll;
    switch (move) {
    case Scroll::LineLeft: showGrade(grade_ - 1); break;
    case Scroll::LineRight: showGrade(grade_ + 1); break;
    case Scroll::PageLeft: showGrade(grade_ - 10); break;
    case Scroll::PageRight: showGrade(grade_ + 10); break;
    case Scroll::Thumb: showGrade(pos); break;
    case Scroll::Left:
    case Scroll::Right: break;
    }
}

void SmoothingDialog::onCommand(int id)
{
    if (id == platform::IDOK) {
        // The grade is taken from the text as shown.
        bool ok = false;
        const uint g = text(res::SmoothingGrade).trimmed().toUInt(&ok);
        // Text that is no unsigned number, such as an empty field or -5, gives 0, which the caller
        // cannot tell from Cancel; 250 gives 100.
        grade_ = ok ? static_cast<int>(std::min<uint>(g, 100)) : 0;
        endDialog(platform::IDOK);
        return;
    }
    if (id == platform::IDCANCEL) {
        grade_ = 0;
        endDialog(platform::IDCANCEL);
        return;
    }
    platform::Dialog::onCommand(id);
}

int askSmoothingGrade(QWidget* owner, int languageOffset)
{
    SmoothingDialog d(owner, languageOffset);
    if (platform::execDialog(d) != platform::IDOK) return 0;
    return d.grade();
}

}  // namespace calibration
