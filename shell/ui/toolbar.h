// The frame's toolbar: a row or column of 20 x 20 bitmap buttons and gaps,
// read from a "ToolBarData" layout, docked at the top, left or right edge of
// the frame's client area.  A released button sends its command number to
// the frame exactly as a menu item does.
#pragma once

#include <QDataStream>
#include <QImage>
#include <QString>
#include <QWidget>
#include <vector>

#include "platform/ui/frame.h"

namespace elvano::shell::ui {

class Toolbar : public QWidget, public platform::ui::BandWindow {
    Q_OBJECT
public:
    enum Orientation { Horizontal = 1, Left = 2, Right = 4 };

    struct Tool {
        bool gap = false;
        int bitmap = 0;   // button image number
        int command = 0;  // button command
        int size = 0;     // gap size
        QRect rect;       // button rectangle (right and bottom exclusive)
        bool pressed = false;
        bool enabled = true;
    };

    Toolbar(platform::ui::FrameWindow* frame, const QString& layoutName, int orientation);

    // Replaces all tools by those of the named layout; false (tools kept)
    // when there is no such layout.
    bool loadLayout(const QString& name);
    const QString& layoutName() const { return layout_; }
    bool failed() const { return failed_; }

    void setOrientation(int orientation);
    int orientation() const { return orientation_; }
    QSize computedSize() const { return size_; }

    const std::vector<Tool>& tools() const { return tools_; }
    // Sets the enabled flag of the buttons with this command.
    void enableTool(platform::ui::CommandId command, bool enabled);

    void layoutBand(QRect& remaining) override;

    // Desktop stream data.
    void store(QDataStream& out) const;
    bool load(QDataStream& in);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void placeTools();
    int toolAt(const QPoint& p) const;
    static QImage greyed(const QImage& bitmap);

    platform::ui::FrameWindow* frame_;
    QString layout_;
    std::vector<Tool> tools_;
    int orientation_ = Horizontal;
    QSize size_;
    int captured_ = -1;
    bool failed_ = false;
};

}  // namespace elvano::shell::ui
