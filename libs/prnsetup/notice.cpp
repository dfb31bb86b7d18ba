#include "libs/prnsetup/notice.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QWidget>
#include <cstdio>

namespace prnsetup {

namespace {

// The widget whose address the caller passed, when it is one of the
// application's live widgets; the address itself is never dereferenced
// before it is found among them.
QWidget* liveWidget(void* handle)
{
    if (!handle) return nullptr;
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget* w : all)
        if (static_cast<void*>(w) == handle) return w;
    return nullptr;
}

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Stop: return QMessageBox::Critical;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Exclamation: break;
    }
    return QMessageBox::Warning;
}

}  // namespace

void showMessage(void* owner, const std::string& text, const std::string& caption, Icon icon)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app && QThread::currentThread() == app->thread()) {
        QWidget* parent = liveWidget(owner);
        if (!parent) parent = QApplication::activeWindow();
        QMessageBox box(boxIcon(icon), QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok,
                        parent);
        box.exec();
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

}  // namespace prnsetup
