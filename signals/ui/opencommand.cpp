#include "signals/ui/opencommand.h"

#include <QApplication>

#include "platform/ui/frame.h"
#include "platform/core/language.h"
#include "platform/ui/services.h"
#include "resources/ui/signals_dialogs.h"
#include "libs/svxfilt/svxfilt.h"

namespace signalwin {

namespace {

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool isRawDataFile(const QString& path)
{
    const QByteArray name = path.toUtf8();
    uint8_t bad = 1;
    CHECKFILEFORMAT(name.constData(), RawDataFile, &bad);
    return bad == 0;
}

}  // namespace

OpenOptionsDialog::OpenOptionsDialog(QWidget* parent, int languageOffset)
    : platform::Dialog(parent, res::openOptionsDialog(), languageOffset)
{
}

void OpenOptionsDialog::setupWindow()
{
    setCheck(res::OpenConcentration, 1);
    setCheck(res::OpenLalls, 1);
}

bool OpenOptionsDialog::canClose()
{
    concentration_ = checkState(res::OpenConcentration) == 1;
    lalls_ = checkState(res::OpenLalls) == 1;
    return true;
}

std::vector<SignalWindow*> openMeasurement(platform::FrameWindow* frame, const QString& path, bool concentration,
                                           bool lalls)
{
    std::vector<SignalWindow*> made;
    if (!frame) return made;
    const int offset = platform::languageOffset();
    const bool de = offset == platform::German;
    const WaitCursor wait;
    for (const SignalKind kind : {SignalKind::Concentration, SignalKind::Lalls}) {
        if (!(kind == SignalKind::Concentration ? concentration : lalls)) continue;
        if (!isRawDataFile(path)) {
            platform::messageBox(frame,
                                 de ? QStringLiteral("Eingabe Datei besitzt unbekanntes Datei Format !")
                                    : QStringLiteral("Input File has unknown File Format !"),
                                 de ? QStringLiteral("Fehler") : QStringLiteral("Input Error"),
                                 platform::mb::IconExclamation);
            return made;
        }
        std::unique_ptr<SignalWindow> w;
        try {
            w = SignalWindow::load(frame, path, kind, offset);
        } catch (const std::exception& e) {
            SignalWindow::showStatus(QString());
            platform::messageBox(frame, describeTraceFailure(e, offset, path),
                                 de ? QStringLiteral("Fehler") : QStringLiteral("Error"), platform::mb::IconStop);
            return made;
        }
        SignalWindow* window = w.release();
        frame->addChild(window, true);
        SignalWindow::showStatus(QString());
        made.push_back(window);
    }
    return made;
}

void runOpenCommand(platform::FrameWindow* frame)
{
    platform::FileDialogRequest req;
    req.mode = platform::FileDialogRequest::Open;
    req.owner = frame;
    req.filters = {{QStringLiteral("Elvano Input Files"), QStringLiteral("*.qzc")},
                   {QStringLiteral("Text Files"), QStringLiteral("*.*")}};
    req.filterIndex = 1;
    req.defaultExtension = QStringLiteral("QZC");
    req.mustExist = true;
    const auto chosen = platform::fileDialog(req);
    if (!chosen) return;
    if (chosen->filterIndex == 2) {
        platform::startTextEditor(frame, chosen->path);
        return;
    }
    OpenOptionsDialog options(frame, platform::languageOffset());
    if (platform::execDialog(options) != platform::IDOK) return;
    openMeasurement(frame, chosen->path, options.concentration(), options.lalls());
}

void installOpenCommand(platform::FrameWindow& frame, StatusLine statusLine)
{
    SignalWindow::setStatusLine(std::move(statusLine));
    frame.onCommand(CmdOpen, [f = &frame] { runOpenCommand(f); });
}

}  // namespace signalwin
