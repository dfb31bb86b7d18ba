// TIPHOOK: the registered windows, the application-wide hook on the right
// mouse button and the bubble on display.

#include "libs/tiphook/tiphook.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "libs/tiphook/bubble.h"
#include "types/svxstatus.h"

namespace {

// One registered window.
struct tHlpObject {
    const char* Txt = nullptr;  // the help text: ownText's, or the caller's
    uint32_t Color = 0;         // text colour, 0x00BBGGRR
    uint32_t BkGnd = 0;         // fill colour of the bubble
    void* hWindow = nullptr;
    int16_t Flags = 0;
    std::unique_ptr<char[]> ownText;  // the copy kept with TIPHOOK_OWN_COPY
};
using pHlpObject = tHlpObject*;

// The registered windows in registration order (capacity 10, growing by 10).
class HlpCollection {
public:
    HlpCollection() { items_.reserve(10); }
    void insert(std::unique_ptr<tHlpObject> item)
    {
        if (items_.size() == items_.capacity()) items_.reserve(items_.capacity() + 10);
        items_.push_back(std::move(item));
    }
    // Removes the first entry of window; false when there is none.
    bool removeFirst(const void* window)
    {
        auto it = std::find_if(items_.begin(), items_.end(), [window](const auto& p) { return p->hWindow == window; });
        if (it == items_.end()) return false;
        items_.erase(it);
        return true;
    }
    void removeAll(const void* window)
    {
        std::erase_if(items_, [window](const auto& p) { return p->hWindow == window; });
    }
    void clear() { items_.clear(); }
    const std::vector<std::unique_ptr<tHlpObject>>& items() const { return items_; }

private:
    std::vector<std::unique_ptr<tHlpObject>> items_;
};

class HookFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Library state.
HlpCollection WndColl;
QRect HelpRect;                        // the bubble on display; empty when none
QPointer<tiphook::Bubble> bubble;      // the window showing it
QPointer<QWidget> captured;            // the window holding the mouse
HookFilter* hook = nullptr;            // the event filter
QPointer<QCoreApplication> hookedApp;  // the application it is installed on
QPointer<QWidget> lastPressTarget;     // the widget the last right press went to
QPoint lastPressPoint;                 // and where, in screen coordinates

// The last call's status, per thread.  Kept trivially destructible so that
// no thread-exit handler holds the library in memory after it is unloaded.
thread_local int16_t t_code = SVX_OK;
thread_local char t_text[512] = "";

template <class Body>
void exported(const char* name, Body&& body) noexcept
{
    svx::CallStatus st;
    svx::guarded(st, name, body);
    t_code = static_cast<int16_t>(st.code);
    std::strncpy(t_text, st.text.c_str(), sizeof t_text - 1);
    t_text[sizeof t_text - 1] = '\0';
}

QApplication* guiApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

bool onApplicationThread(const QCoreApplication* app) { return app && QThread::currentThread() == app->thread(); }

QWidget* liveWidget(void* handle)
{
    if (!handle) return nullptr;
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget* w : all)
        if (static_cast<void*>(w) == handle) return w;
    return nullptr;
}

QColor colour(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Installs the hook on the running application (once per application).
void installHook()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!onApplicationThread(app) || hookedApp == app) return;
    if (!hook) hook = new HookFilter;
    app->installEventFilter(hook);
    hookedApp = app;
}

// The entry for window: its own first entry, else the first entry of its
// parent that also serves children.
pHlpObject GetObjectPtr(QWidget* window)
{
    QWidget* parent = window->parentWidget();
    pHlpObject viaParent = nullptr;
    for (const auto& p : WndColl.items()) {
        if (p->hWindow == static_cast<void*>(window)) return p.get();
        if (!viaParent && parent && p->hWindow == static_cast<void*>(parent) && (p->Flags & TIPHOOK_CHILDREN))
            viaParent = p.get();
    }
    return viaParent;
}

void PaintMessage(QWidget* window, QPoint click)
{
    if (bubble) return;
    const pHlpObject entry = GetObjectPtr(window);
    if (!entry) return;
    const QString text = QString::fromUtf8(entry->Txt);
    const QFont font = QApplication::font();
    QScreen* screen = QGuiApplication::screenAt(click);
    if (!screen) screen = window->screen();
    if (!screen) return;
    const tiphook::BubbleLayout layout = tiphook::layoutBubble(text, font, click, screen->geometry());
    if (layout.helpRect.isEmpty()) return;  // nothing to show for an empty text
    window->grabMouse();
    captured = window;
    bubble = new tiphook::Bubble(layout, text, colour(entry->Color), colour(entry->BkGnd), font);
    bubble->show();
    HelpRect = layout.helpRect;
}

void RestoreScreen()
{
    delete bubble.data();
    HelpRect = QRect();
    if (captured && QWidget::mouseGrabber() == captured.data()) captured->releaseMouse();
    captured = nullptr;
}

bool HookFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) || !watched->isWidgetType())
        return false;
    const auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::RightButton) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (type == QEvent::MouseButtonRelease) {
        lastPressTarget = nullptr;
        RestoreScreen();
        return false;
    }
    // A press the widget under the mouse did not take is offered to its
    // parents as well; only the widget it was meant for counts.
    const QPoint click = window->mapToGlobal(me->position().toPoint());
    if (lastPressTarget && lastPressTarget != window && window->isAncestorOf(lastPressTarget) &&
        click == lastPressPoint)
        return false;
    lastPressTarget = window;
    lastPressPoint = click;
    PaintMessage(window, click);
    return false;
}

// Undoes everything when the library is unloaded.
void NewExitProc()
{
    if (onApplicationThread(hookedApp)) {
        RestoreScreen();
        hookedApp->removeEventFilter(hook);
    }
    hookedApp = nullptr;
    delete hook;  // also drops the connections made for the registered windows
    hook = nullptr;
    WndColl.clear();
}

// Installs the hook when the library is loaded into a running application;
// a program that loads it before it creates its application gets the hook
// with its first registration.
struct Library {
    Library() { installHook(); }
    ~Library() { NewExitProc(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
} library;

}  // namespace

SVX_API void REGISTERWINDOW(void* hWindow, int16_t Flags, const char* Txt, uint32_t Color, uint32_t BkGnd)
{
    exported("REGISTERWINDOW", [&] {
        QApplication* app = guiApplication();
        if (!app) throw svx::LibError(SVX_ERR_ARGUMENT, "there is no Qt application (QApplication) in this program");
        if (!onApplicationThread(app))
            throw svx::LibError(SVX_ERR_ARGUMENT, "must be called from the application's GUI thread");
        QWidget* window = liveWidget(hWindow);
        if (!window) throw svx::LibError(SVX_ERR_ARGUMENT, "the window handle is not a widget of this application");
        if (!Txt) throw svx::LibError(SVX_ERR_ARGUMENT, "no help text given");
        installHook();
        auto item = std::make_unique<tHlpObject>();
        item->Color = Color;
        item->BkGnd = BkGnd;
        item->hWindow = hWindow;
        item->Flags = Flags;
        if (Flags & TIPHOOK_OWN_COPY) {
            const size_t n = std::strlen(Txt) + 1;
            item->ownText = std::make_unique<char[]>(n);
            std::memcpy(item->ownText.get(), Txt, n);
            item->Txt = item->ownText.get();
        } else {
            item->Txt = Txt;
        }
        // A destroyed window's entries go with it, so that a later widget at
        // the same address does not inherit them.
        QObject::connect(window, &QObject::destroyed, hook, [hWindow] { WndColl.removeAll(hWindow); });
        WndColl.insert(std::move(item));
    });
}

SVX_API void UNREGISTERWINDOW(void* hWindow)
{
    exported("UNREGISTERWINDOW", [&] {
        QCoreApplication* app = QCoreApplication::instance();
        if (app && !onApplicationThread(app))
            throw svx::LibError(SVX_ERR_ARGUMENT, "must be called from the application's GUI thread");
        WndColl.removeFirst(hWindow);
    });
}

SVX_API int16_t TIPHOOK_LASTERROR(void) { return t_code; }

SVX_API const char* TIPHOOK_LASTERRORTEXT(void) { return t_text; }
