/*
 * Ties a child window of the frame into command routing, message dispatch and closing. Messages
 * are tried before QWidget's own event handling, and a close request ends in closeEvent, where
 * canClose() decides.
 */
#include "platform/ui/mdichild.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

#include "platform/ui/frame.h"

namespace elvano::platform::ui {

MdiChild::MdiChild(FrameWindow* frame) : QWidget(nullptr), frame_(frame)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
}

MdiChild::~MdiChild() = default;

QSize MdiChild::sizeHint() const
{
    const QSize own = QWidget::sizeHint();
    return own.isValid() ? own.expandedTo(openingSize_) : openingSize_;
}

CommandTarget* MdiChild::parentTarget() const { return frame_; }

QMdiSubWindow* MdiChild::subWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

bool MdiChild::onMessage(int, std::intptr_t, std::intptr_t) { return false; }

bool MdiChild::closeWindow()
{
    // Closing the sub-window closes this widget first, and the sub-window stays open when
    // closeEvent ignores the request.
    if (QMdiSubWindow* s = subWindow()) return s->close();
    return close();
}

bool MdiChild::event(QEvent* e)
{
    if (dispatchMessageEvent(this, e)) return true;
    return QWidget::event(e);
}

void MdiChild::closeEvent(QCloseEvent* e)
{
    if (canClose())
        e->accept();
    else
        e->ignore();
}

}  // namespace elvano::platform::ui
