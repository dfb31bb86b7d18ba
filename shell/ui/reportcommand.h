// The frame's Generate Report command: asks for a sample's raw-data file,
// writes its analysis report (report.h) and opens a complete report in the
// text editor.
#pragma once

class QWidget;

namespace elvano::shell::ui {

void generateReport(QWidget* owner, int languageOffset);

}  // namespace elvano::shell::ui
