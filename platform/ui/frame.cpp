#include "platform/ui/frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <algorithm>

#include "platform/ui/mdichild.h"

namespace elvano::platform::ui {

namespace {
QPointer<FrameWindow> g_frame;
QPointer<QWidget> g_locked;
int g_dataWindows = 0;
}  // namespace

// The frame's client area: lays out the bands, the MDI client and the
// status strip whenever it is resized.
class FrameWindow::Client : public QWidget {
public:
    explicit Client(FrameWindow* f) : QWidget(f), frame_(f) {}

protected:
    void resizeEvent(QResizeEvent*) override { frame_->layoutClient(); }

private:
    FrameWindow* frame_;
};

FrameWindow::FrameWindow(QWidget* parent) : QMainWindow(parent)
{
    g_frame = this;
    client_ = new Client(this);
    setCentralWidget(client_);
    mdi_ = new QMdiArea(client_);
    mdi_->setBackground(palette().brush(QPalette::Dark));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        // The Window commands apply while there is a child to arrange.
        enableCommands({CmTile, CmCascade, CmArrangeIcons, CmCloseAll}, !mdi_->subWindowList().isEmpty());
        if (!w) return;
        if (auto* c = qobject_cast<MdiChild*>(w->widget())) c->activated();
    });

    // The frame's own window commands.
    onCommand(CmTile, [this] { mdi_->tileSubWindows(); });
    onCommand(CmCascade, [this] { mdi_->cascadeSubWindows(); });
    onCommand(CmArrangeIcons, [this] {
        // Arrange the minimised children along the bottom edge.
        int x = 0;
        const int h = mdi_->viewport()->height();
        for (QMdiSubWindow* w : mdi_->subWindowList()) {
            if (!w->isMinimized()) continue;
            w->move(x, h - w->height());
            x += w->width();
        }
    });
    onCommand(CmCloseAll, [this] { mdi_->closeAllSubWindows(); });
}

FrameWindow::~FrameWindow()
{
    // The MDI client outlives this part of the object; its signals must not
    // reach a half-destroyed frame.
    mdi_->disconnect(this);
    // Children go while the frame is still a FrameWindow: data windows tell
    // it from their destructors that they closed.
    for (QMdiSubWindow* w : mdi_->subWindowList()) delete w;
    if (g_frame == this) g_frame = nullptr;
    if (g_locked && (g_locked == this || isAncestorOf(g_locked))) g_locked = nullptr;
}

FrameWindow* FrameWindow::instance() { return g_frame; }

// ---- menu -------------------------------------------------------------------

void fillMenu(QMenu* menu, const std::vector<MenuItem>& items, int languageOffset,
              const std::function<void(int)>& onCommand, QMultiHash<int, QAction*>* actions)
{
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Separator: menu->addSeparator(); break;
        case MenuItem::Popup: {
            QMenu* sub = menu->addMenu(item.text.get(languageOffset));
            fillMenu(sub, item.items, languageOffset, onCommand, actions);
            break;
        }
        case MenuItem::Command: {
            QAction* a = menu->addAction(item.text.get(languageOffset));
            a->setData(item.command);
            // Only a ticked item is checkable, so that unticked items show no
            // indicator at all.
            a->setCheckable(item.checked);
            a->setChecked(item.checked);
            a->setEnabled(!item.grey);
            const int cmd = item.command;
            QObject::connect(a, &QAction::triggered, menu, [a, cmd, onCommand] {
                // A triggered checkable action toggles itself; the tick is
                // the handler's business, so put it back.
                if (a->isCheckable()) {
                    a->blockSignals(true);
                    a->setChecked(!a->isChecked());
                    a->blockSignals(false);
                }
                onCommand(cmd);
            });
            if (actions) actions->insert(cmd, a);
            break;
        }
        }
    }
}

void FrameWindow::setMenuTemplate(const MenuTemplate& menu, int languageOffset)
{
    menu_ = menu;
    actions_.clear();
    windowListActions_.clear();
    QMenuBar* bar = menuBar();
    bar->clear();
    const auto send = [this](int cmd) { sendCommand(cmd); };
    for (std::size_t i = 0; i < menu_.popups.size(); ++i) {
        const MenuItem& p = menu_.popups[i];
        QMenu* m = bar->addMenu(p.text.get(languageOffset));
        fillMenu(m, p.items, languageOffset, send, &actions_);
        // The status strip follows the menu cursor.
        const std::function<void(QMenu*)> watch = [this, &watch](QMenu* menu) {
            connect(menu, &QMenu::hovered, this, [this](QAction* a) {
                if (!a->menu() && a->data().isValid()) Q_EMIT menuHighlighted(a->data().toInt(), false);
            });
            connect(menu, &QMenu::aboutToHide, this, [this] { Q_EMIT menuHighlighted(0, false); });
            for (QAction* a : menu->actions())
                if (a->menu()) watch(a->menu());
        };
        watch(m);
        // Highlighting a popup title reports the popup's first item.
        int first = 0;
        for (const MenuItem& it : p.items)
            if (it.kind == MenuItem::Command) {
                first = it.command;
                break;
            }
        connect(m, &QMenu::aboutToShow, this, [this, first] { Q_EMIT menuHighlighted(first, true); });
        if (i == 0) connect(m, &QMenu::aboutToShow, this, [this, m] { updateWindowList(m); });
    }
}

void FrameWindow::updateWindowList(QMenu* fileMenu)
{
    // The MDI window list is attached to the first popup.
    for (QAction* a : windowListActions_) {
        fileMenu->removeAction(a);
        a->deleteLater();
    }
    windowListActions_.clear();
    const auto list = mdi_->subWindowList();
    if (list.isEmpty()) return;
    windowListActions_.push_back(fileMenu->addSeparator());
    int n = 1;
    for (QMdiSubWindow* w : list) {
        QAction* a = fileMenu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == mdi_->activeSubWindow());
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target) mdi_->setActiveSubWindow(target);
        });
        windowListActions_.push_back(a);
    }
}

void FrameWindow::enableCommand(CommandId command, bool enabled)
{
    for (QAction* a : actions_.values(command.number)) a->setEnabled(enabled);
    Q_EMIT commandEnabled(command.number, enabled);
}

void FrameWindow::enableCommands(std::initializer_list<CommandId> commands, bool enabled)
{
    for (CommandId c : commands) enableCommand(c, enabled);
}

void FrameWindow::enableCommands(std::initializer_list<int> commands, bool enabled)
{
    for (int c : commands) enableCommand(c, enabled);
}

unsigned FrameWindow::commandOffers(const MdiChild* active) const
{
    unsigned offers = active ? active->commandOffers() : 0u;
    for (const MdiChild* c : childWindows()) offers |= c->standingOffers();
    return offers;
}

void FrameWindow::setCommands(unsigned offers, unsigned touched)
{
    for (const auto& [command, needs] : menu_.needs)
        if ((needs & touched) != 0) enableCommand(command, (needs & offers) != 0);
}

bool FrameWindow::isCommandEnabled(CommandId command) const
{
    const auto list = actions_.values(command.number);
    for (QAction* a : list)
        if (a->isEnabled()) return true;
    return false;
}

void FrameWindow::checkCommand(CommandId command, bool checked)
{
    for (QAction* a : actions_.values(command.number)) {
        a->setCheckable(checked);
        a->setChecked(checked);
    }
}

bool FrameWindow::isCommandChecked(CommandId command) const
{
    const auto list = actions_.values(command.number);
    for (QAction* a : list)
        if (a->isChecked()) return true;
    return false;
}

QList<QAction*> FrameWindow::commandActions(CommandId command) const { return actions_.values(command.number); }

QList<QMenu*> FrameWindow::popupMenus() const
{
    QList<QMenu*> r;
    for (QAction* a : menuBar()->actions())
        if (a->menu()) r << a->menu();
    return r;
}

void FrameWindow::setAccelerators(const std::vector<Accelerator>& table)
{
    for (QShortcut* s : shortcuts_) delete s;
    shortcuts_.clear();
    for (const Accelerator& acc : table) {
        auto* s = new QShortcut(acc.key, this);
        s->setContext(Qt::WindowShortcut);
        const int cmd = acc.command;
        connect(s, &QShortcut::activated, this, [this, cmd] { sendCommand(cmd); });
        shortcuts_.push_back(s);
    }
}

// ---- routing ----------------------------------------------------------------

CommandTarget* FrameWindow::focusTarget() const
{
    QWidget* fw = QApplication::focusWidget();
    if (fw && (fw == this || isAncestorOf(fw))) {
        if (CommandTarget* t = targetOf(fw)) {
            if (t != this) return t;
        }
    }
    if (MdiChild* c = activeChild()) return c;
    return const_cast<FrameWindow*>(this);
}

CommandTarget* FrameWindow::sendCommand(CommandId id)
{
    const int command = id.number;
    CommandTarget* start = focusTarget();
    CommandTarget* handler = start->route(command);
    if (handler == this) afterFrameCommand(command);
    return handler;
}

// ---- children ---------------------------------------------------------------

QMdiSubWindow* FrameWindow::addChild(MdiChild* child, bool maximized)
{
    // The sub-window sizes itself from the child's size hint, which is empty
    // for a child without a layout (every chart window): keep the size the
    // child asked for instead, so that no window opens as a bare title bar.
    const QSize client =
        child->testAttribute(Qt::WA_Resized) ? child->size() : child->sizeHint().expandedTo(DefaultChildSize);
    child->setOpeningSize(client);
    QMdiSubWindow* sub = mdi_->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(child->windowTitle());
    sub->setWindowIcon(child->windowIcon());
    connect(child, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
    // The normal size is set while the sub-window is still hidden (its hint
    // holds the child's size with title bar and border), so that a child
    // shown maximised - by request, or because the client already shows a
    // maximised child - keeps it for restoring and cascading.
    const QSize room = mdi_->viewport()->size();
    const bool roomKnown = room.width() > 0 && room.height() > 0;
    QSize wanted = sub->sizeHint().expandedTo(client);
    if (roomKnown) wanted = wanted.boundedTo(room);
    sub->resize(wanted);
    if (maximized)
        sub->showMaximized();
    else
        sub->show();
    // The client placed the window for its first size: move it back inside
    // so that it does not hang out of the client behind scroll bars.
    if (roomKnown && !sub->isMaximized()) {
        const QPoint at(std::max(0, std::min(sub->x(), room.width() - sub->width())),
                        std::max(0, std::min(sub->y(), room.height() - sub->height())));
        if (at != sub->pos()) sub->move(at);
    }
    mdi_->setActiveSubWindow(sub);
    child->setFocus();
    return sub;
}

std::vector<MdiChild*> FrameWindow::childWindows() const
{
    std::vector<MdiChild*> r;
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (auto* c = qobject_cast<MdiChild*>(w->widget())) r.push_back(c);
    return r;
}

MdiChild* FrameWindow::activeChild() const
{
    QMdiSubWindow* w = mdi_->activeSubWindow();
    if (!w) w = mdi_->currentSubWindow();
    return w ? qobject_cast<MdiChild*>(w->widget()) : nullptr;
}

bool FrameWindow::childrenAgreeToClose()
{
    for (MdiChild* c : childWindows())
        if (!c->canClose()) return false;
    return true;
}

void FrameWindow::closeEvent(QCloseEvent* e)
{
    if (!childrenAgreeToClose()) {
        e->ignore();
        return;
    }
    // Every child agreed: they go without being asked again.
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        QWidget* inner = w->widget();
        w->setWidget(nullptr);
        delete inner;
        delete w;
    }
    e->accept();
}

// ---- layout -----------------------------------------------------------------

void FrameWindow::addBand(BandWindow* band, QWidget* widget)
{
    bands_.emplace_back(band, widget);
    widget->setParent(client_);
    widget->show();
    relayout();
}

void FrameWindow::removeBand(BandWindow* band)
{
    for (auto it = bands_.begin(); it != bands_.end(); ++it)
        if (it->first == band) {
            bands_.erase(it);
            break;
        }
    relayout();
}

void FrameWindow::setStatusStrip(QWidget* strip)
{
    status_ = strip;
    strip->setParent(client_);
    strip->show();
    relayout();
}

void FrameWindow::relayout() { layoutClient(); }

void FrameWindow::layoutClient()
{
    const QRect all = client_->rect();
    QRect remaining = all;
    for (auto& [band, widget] : bands_)
        if (widget) band->layoutBand(remaining);
    QRect mdiRect = remaining;
    mdiRect.setBottom(std::min(remaining.bottom(), all.bottom() - StatusHeight));
    mdi_->setGeometry(mdiRect);
    if (status_) {
        status_->setGeometry(0, all.height() - StatusHeight, all.width(), StatusHeight);
        status_->raise();
    }
    layoutDone();
}

bool FrameWindow::onMessage(int, std::intptr_t, std::intptr_t) { return false; }

bool FrameWindow::event(QEvent* e)
{
    if (dispatchMessageEvent(this, e)) return true;
    return QMainWindow::event(e);
}

// ---- free functions ---------------------------------------------------------

void lockWindowUpdate(QWidget* w)
{
    if (w) {
        if (g_locked && g_locked != w) g_locked->setUpdatesEnabled(true);
        g_locked = w;
        w->setUpdatesEnabled(false);
    } else if (g_locked) {
        g_locked->setUpdatesEnabled(true);
        g_locked->update();
        g_locked = nullptr;
    }
}

int dataWindowCount() { return g_dataWindows; }
void dataWindowOpened() { ++g_dataWindows; }
void dataWindowClosed()
{
    if (g_dataWindows > 0) --g_dataWindows;
    if (g_dataWindows == 0 && g_frame) postMessage(g_frame, DataWindowsClosedMessage);
}

}  // namespace elvano::platform::ui
