// The graphics editor: up to ten stored molar mass distributions overlaid
// as stored, one coloured curve with markers per file and a legend of the
// file names, with the value under the mouse pointer in the frame's status
// strip.  Opened by "&Graphics Editor..." (11) through the "Files ..."
// dialog 191/291, which collects the names with the program's file dialog.
#pragma once

#include <QPen>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "chart/ui/datawindow.h"
#include "evaluation/core/mmdcurves.h"
#include "platform/ui/dialog.h"

namespace elvano::platform::ui {
class FrameWindow;
}

namespace elvano::evaluation::ui {

// Where the editor writes its readout: the frame's status strip.
using StatusReadout = std::function<void(const QString&)>;

// The application-wide table of the names chosen in the "Files ..." dialog:
// slot i (1..10) holds the full name of the file added i-th.
std::array<QString, EditorFileCapacity>& editorFileNames();

// The "Files ..." dialog 191/291.  Its counter starts at 100 when it opens;
// every "Add" (327) that picks a file with the program's file dialog 100/200
// (mask "*.qzm") increments it, shows the name in the field of that number
// (101..110) and stores it in slot counter - 100 of the table.  An "Add" when
// all ten fields are taken is refused with a message.
class EditorFilesDialog : public platform::ui::Dialog {
public:
    EditorFilesDialog(QWidget* parent, int languageOffset);
    int counter() const { return counter_; }
    // The names chosen in this run of the dialog, in their order.
    std::vector<QString> chosen() const;

protected:
    void onCommand(int id) override;

private:
    void add();
    int counter_ = 100;
};

class GraphicsEditorWindow : public chart::ui::DataWindow {
    Q_OBJECT
public:
    // The handbook page of this window.
    QString helpTopic() const override { return QStringLiteral("mmd"); }
    GraphicsEditorWindow(platform::ui::FrameWindow* frame, std::unique_ptr<EditorCurves> curves, StatusReadout readout);
    ~GraphicsEditorWindow() override;

    const EditorCurves& curves() const { return *curves_; }
    // The pen of file h (0-based) and the identifier of its series.
    const QPen& pen(int h) const { return pens_[std::size_t(h)]; }
    Integer series(int h) const { return series_[std::size_t(h)]; }
    // The text last written to the status strip.
    const QString& readout() const { return readout_; }

    // The colours of the ten pens, in file order.
    static const std::array<QColor, EditorFileCapacity>& penColours();
    // What the window offers the commands whenever it gets the focus (the
    // pen styles only for a one-unit pen), and what it enables when it opens.
    static unsigned focusOffers(bool penStyles);
    static unsigned openingOffers();
    unsigned commandOffers() const override;

    // The readout for a pointer position in client coordinates (what a
    // mouse move shows); empty when the chart has no scale yet.
    QString readoutAt(const QPoint& pos) const;

protected:
    void addMainCurvePoints(chart::Diagram& d, Integer series) override;
    void addPrintCurves(chart::ui::PrintDiagram& d, const QPen& printerPen) override;
    void adjustPrintRequest(chart::ui::PrintRequest& request) override;
    void activated() override;
    void focusInEvent(QFocusEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void addCurvePoints(chart::Diagram& d, int h, Integer series) const;
    void applyFocusRules();

    std::unique_ptr<EditorCurves> curves_;
    StatusReadout statusReadout_;
    std::array<QPen, EditorFileCapacity> pens_;
    std::array<Integer, EditorFileCapacity> series_{};
    QString readout_;
};

// Opens the editor on the named files (1..10): files that cannot be read are
// reported by name, one message each, and the others are shown.  Opens
// nothing when none can be read.
GraphicsEditorWindow* openGraphicsEditor(platform::ui::FrameWindow* frame, const std::vector<QString>& paths,
                                         StatusReadout readout);

// "&Graphics Editor..." (11): the "Files ..." dialog, then the editor on the
// names added.  OK with no name, and Cancel, open nothing.
GraphicsEditorWindow* graphicsEditor(platform::ui::FrameWindow* frame, StatusReadout readout);

}  // namespace elvano::evaluation::ui
