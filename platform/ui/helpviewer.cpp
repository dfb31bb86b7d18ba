/*
 * Keeps the handbook pages in one process-wide list and shows them in a single shared window.
 * setHandbook replaces the list; showHandbook creates or reuses the viewer and passes it a topic,
 * which showTopic looks up in the list and renders. The viewer deletes itself when closed, so the
 * shared pointer to it is a QPointer, which then turns null by itself.
 */
#include "platform/ui/helpviewer.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/core/bitmaps.h"
#include "platform/core/language.h"

namespace elvano::platform::ui {

namespace {
std::vector<std::pair<QString, QString>>& pages()
{
    static std::vector<std::pair<QString, QString>> p;
    return p;
}
QPointer<HelpViewer> g_viewer;

QString pageFor(const QString& topic)
{
    for (const auto& [name, html] : pages())
        if (name == topic) return html;
    // An unknown topic falls back to the index page, and a list without an index to the fixed
    // heading below, so the viewer has something to show even before setHandbook is called.
    for (const auto& [name, html] : pages())
        if (name == QLatin1String("index")) return html;
    return QStringLiteral("<h1>ELVANO 4 Windows</h1>");
}

class BuiltinHelp : public HelpService {
public:
    void showHandbook(QWidget*, const QString& topic) override
    {
        // A new window is built only when none exists; otherwise the open one just changes its
        // page.
        if (!g_viewer) g_viewer = new HelpViewer(nullptr);
        g_viewer->showTopic(topic.isEmpty() ? QStringLiteral("index") : topic);
        g_viewer->show();
        g_viewer->raise();
    }
    void showUsingHelp(QWidget* owner) override { showHandbook(owner, QStringLiteral("usinghelp")); }
};
}  // namespace

void setHandbook(std::vector<std::pair<QString, QString>> p) { pages() = std::move(p); }
const std::vector<std::pair<QString, QString>>& handbook() { return pages(); }

HelpService& builtinHelp()
{
    static BuiltinHelp h;
    return h;
}

HelpViewer* helpViewer() { return g_viewer; }

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr2("ELVANO 4 Windows Help", "ELVANO 4 Windows Hilfe"));
    setWindowIcon(programIcon());
    resize(640, 520);
    auto* v = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* contents = new QPushButton(tr2("&Contents", "&Inhalt"), this);
    auto* back = new QPushButton(tr2("&Back", "&Zurück"), this);
    auto* forward = new QPushButton(tr2("&Forward", "&Vor"), this);
    bar->addWidget(contents);
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addStretch(1);
    v->addLayout(bar);
    browser_ = new QTextBrowser(this);
    // With link opening on, the browser would try to load the target itself; the pages are not
    // files, so clicks must reach showTopic.
    browser_->setOpenLinks(false);
    v->addWidget(browser_);
    connect(contents, &QPushButton::clicked, this, [this] { showTopic(QStringLiteral("index")); });
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    // fileName() keeps the last path segment, so "usinghelp" and "help/usinghelp" lead to the same
    // topic.
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { showTopic(url.fileName()); });
}

void HelpViewer::showTopic(const QString& topic)
{
    topic_ = topic;
    browser_->setHtml(pageFor(topic));
}

QString HelpViewer::pageText() const { return browser_->toPlainText(); }

}  // namespace elvano::platform::ui
