// The spreading of the column set of a calibration file, kept in its
// ".kalx" companion: typed, or measured from the raw runs of narrow
// standards of a stated dispersity (their peak variance minus the variance
// of their own distribution, fitted as a constant or a straight line in v).
// The band-broadening correction of the concentration evaluation uses it.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/ui/dialog.h"

namespace elvano::calibration::ui {

class ColumnSpreadingDialog : public platform::ui::Dialog {
public:
    // calibrationFile: the ".kal" whose spreading is shown and stored.
    ColumnSpreadingDialog(QWidget* parent, int languageOffset, const QString& calibrationFile);

    const QStringList& standards() const { return standards_; }

protected:
    void setupWindow() override;
    bool canClose() override;
    void onCommand(int id) override;

private:
    void addStandard();
    void measure();
    void refill();
    void complain(const QString& english, const QString& german);

    QString calibration_;
    QStringList standards_;
    QStringList lines_;      // list entries, one per standard
    QString measuredTexts_;  // the three fields as the last measurement filled them
};

// The command of the calibration window: the dialog on its file; OK stores
// the spreading (or removes it when sigma0 is left empty).
void editColumnSpreading(QWidget* owner, int languageOffset, const QString& calibrationFile);

}  // namespace elvano::calibration::ui
