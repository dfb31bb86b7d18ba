/*
 * Gives the analysis windows their feedback to the user and the language for it. The busy display
 * is tied to object lifetime: constructing an indicator sets the cursor and shows the dialog, and
 * leaving the scope undoes both, also when an exception is thrown.
 */
#include "analysis/ui/analysisui.h"

#include <QApplication>
#include <QCoreApplication>

#include "platform/core/language.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/core/analysis_dialogs.h"
#include "resources/core/commandregister.h"

using elvano::resources::Command;

namespace elvano::analysis::ui {

int frameLanguage(const platform::ui::FrameWindow* frame)
{
    if (frame && frame->hasMenu())
        return frame->isCommandChecked(Command::EnglishMenus) ? platform::English : platform::German;
    return platform::languageOffset();
}

// Qt stacks override cursors, so nested objects work as long as each constructor is matched by one
// destructor.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

WorkingIndicator::WorkingIndicator(QWidget* owner, int languageOffset)
    : dialog_(std::make_unique<platform::ui::Dialog>(owner, resources::workingDialog(), languageOffset))
{
    dialog_->showModeless();
    // Let the dialog draw itself before the computation takes the thread.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WorkingIndicator::~WorkingIndicator() { dialog_->hide(); }

void showError(QWidget* owner, const QString& text, int languageOffset)
{
    platform::ui::messageBox(owner, text,
                             languageOffset == platform::German ? QStringLiteral("Fehler") : QStringLiteral("Error"),
                             platform::ui::mb::Ok | platform::ui::mb::IconStop);
}

void writeFrameStatus(platform::ui::FrameWindow* frame, const QString& text)
{
    if (!frame) return;
    // The strip is found by object name and called by method name, so its class need not be known
    // here. A frame without such a child is left alone.
    if (QWidget* strip = frame->findChild<QWidget*>(QStringLiteral("statusStrip")))
        QMetaObject::invokeMethod(strip, "setText", Qt::DirectConnection, Q_ARG(QString, text));
}

}  // namespace elvano::analysis::ui
