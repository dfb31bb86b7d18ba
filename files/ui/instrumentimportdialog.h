// The import of instrument text exports in the program: the preview dialog
// 160/260 (the first lines as read, the columns found, the column and unit
// choices and a small plot of the chosen traces), the commands "Instrument
// export..." (10011), "Instrument export folder..." (10012), "Merge
// detector runs..." (10015), and the last
// mapping, kept in the program's settings.  Nothing is written before the
// user confirms the preview, and nothing for a source that cannot be read.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "files/core/instrumentimport.h"
#include "platform/ui/dialog.h"

namespace elvano::platform::ui {
class FrameWindow;
}

namespace elvano::files::ui {

constexpr int CmdImportInstrument = 10011;
constexpr int CmdImportInstrumentFolder = 10012;
constexpr int CmdMergeDetectorRuns = 10015;

// A small plot of one or two traces, each scaled to its own range.
class TracePlot : public QWidget {
public:
    explicit TracePlot(QWidget* parent = nullptr);
    struct Trace {
        std::vector<double> x, y;
        QColor color;
    };
    void setTraces(std::vector<Trace> traces);
    const std::vector<Trace>& traces() const { return traces_; }
    QSize sizeHint() const override { return {420, 150}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<Trace> traces_;
};

class InstrumentImportDialog : public platform::ui::Dialog {
public:
    // initial: the mapping to start from (the remembered one where it fits
    // the table, else the table's suggestion).
    InstrumentImportDialog(QWidget* owner, InstrumentTable table, std::vector<std::string> firstLines,
                           const ColumnMapping& initial, const QString& targetText, int languageOffset);
    ColumnMapping mapping() const;
    const InstrumentTable& table() const { return table_; }
    const TracePlot& plot() const { return *plot_; }

protected:
    void setupWindow() override;
    void onNotify(int id, platform::ui::Notify code) override;
    bool canClose() override;

private:
    void updatePlot();

    InstrumentTable table_;
    std::vector<std::string> firstLines_;
    ColumnMapping initial_;
    QString targetText_;
    TracePlot* plot_;
};

// Two single-detector runs of one injection (dialog 162/262): the detector
// column and unit of each, the detector offset, and a plot of both traces
// on the concentration run's grid after the merge.
class MergeRunsDialog : public platform::ui::Dialog {
public:
    MergeRunsDialog(QWidget* owner, InstrumentTable conc, InstrumentTable lalls, const QString& target,
                    int languageOffset);
    ColumnMapping concMapping() const;
    ColumnMapping lallsMapping() const;
    std::optional<long double> offset() const;  // nothing when the field is no number
    // The records of the last successful merge.
    const std::vector<SignalData>& merged() const { return merged_; }
    const InstrumentTable& concTable() const { return conc_; }
    const InstrumentTable& lallsTable() const { return lalls_; }
    const TracePlot& plot() const { return *plot_; }

protected:
    void setupWindow() override;
    void onCommand(int id) override;
    bool canClose() override;

private:
    bool merge();  // with the fields; a refusal is shown

    InstrumentTable conc_, lalls_;
    QString target_;
    std::vector<SignalData> merged_;
    TracePlot* plot_;
};

// The dialog for the two runs, then the ".qzc" beside the concentration run.
// Returns the path written, or empty.
QString mergeDetectorRuns(QWidget* owner, const QString& concFile, const QString& lallsFile);
// The command: two file dialogs, then mergeDetectorRuns().
void runMergeDetectorRunsCommand(QWidget* owner);

// The mapping remembered from the last import, if any.
std::optional<ColumnMapping> rememberedMapping();
void rememberMapping(const ColumnMapping& mapping);
// The remembered mapping where its columns exist in the table, else the
// table's suggestion.
ColumnMapping startMapping(const InstrumentTable& table);

// Reads the source, shows the preview and, on Import, writes the ".qzc"
// (and ".hdr") beside it and remembers the mapping.  A refusal is shown in a
// message box.  Returns the path written, or empty.
QString importInstrumentFile(QWidget* owner, const QString& source);

// Every instrument export in the folder of `anyFile`, with one preview (of
// that file) for all: the mapping confirmed there is used for each.  The
// exports that cannot be read are listed in a message at the end; the
// others are written.  Returns the paths written.
QStringList importInstrumentFolder(QWidget* owner, const QString& anyFile);

// The commands: a file dialog (through the platform's file dialog service),
// then the import above.
void runInstrumentImportCommand(QWidget* owner);
void runInstrumentFolderCommand(QWidget* owner);

}  // namespace elvano::files::ui
