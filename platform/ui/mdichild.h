// An MDI child window of the frame with its own command table.  Commands it
// does not handle go on to the frame.
#pragma once

#include <QWidget>

#include "platform/core/messages.h"
#include "platform/ui/commands.h"

class QMdiSubWindow;

namespace elvano::platform::ui {

class FrameWindow;

class MdiChild : public QWidget, public CommandTarget, public MessageTarget {
    Q_OBJECT
public:
    explicit MdiChild(FrameWindow* frame);
    ~MdiChild() override;

    FrameWindow* frame() const { return frame_; }
    CommandTarget* parentTarget() const override;
    QMdiSubWindow* subWindow() const;

    // Asked before the window closes (by its close box, Close all and the
    // end of the program); false keeps it open.
    virtual bool canClose() { return true; }
    // The window became the active child (it got the focus).
    virtual void activated() {}

    // What the window offers the frame's commands while it is active, and
    // what it offers while it is merely open (bits of MenuTemplate::needs).
    virtual unsigned commandOffers() const { return 0; }
    virtual unsigned standingOffers() const { return 0; }

    // The handbook topic of this window ("" for the index).
    virtual QString helpTopic() const { return QString(); }

    bool onMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;

    // Closes the window as its close box does (asking canClose()).
    bool closeWindow();

    // The size the window opened with (set by the frame); a child without a
    // layout has no size hint of its own, and the sub-window falls back on
    // its hint when it cascades or restores the window.
    QSize sizeHint() const override;
    void setOpeningSize(QSize size) { openingSize_ = size; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    FrameWindow* frame_;
    QSize openingSize_;
};

}  // namespace elvano::platform::ui
