// ELVANO 4 Windows: program start.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "elvano_version.h"
#include "evaluation/ui/signalhooks.h"
#include "platform/core/language.h"
#include "platform/ui/dialog.h"
#include "platform/ui/services.h"
#include "resources/core/shell_dialogs.h"
#include "shell/ui/svxframe.h"

namespace {

const char* const Usage =
    "usage: elvano [FILE.qzc]\n"
    "\n"
    "Starts ELVANO 4 Windows, the evaluation of size-exclusion chromatography runs,\n"
    "in the current directory, which holds ELVANO.INI and ELVANO.DSK.  With a raw-data\n"
    "file its concentration and light-scattering signal windows are opened.\n"
    "  -h, --help     print this text\n"
    "  --version      print the release of ELVANO\n"
    "Qt's own options (for example -platform offscreen) are also understood.\n";

// --help and --version are answered before any window system is needed.
bool answeredInfoOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(Usage, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("elvano " ELVANO_VERSION);
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (answeredInfoOption(argc, argv)) return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ELVANO"));
    QApplication::setOrganizationName(QStringLiteral("ELVANO"));

    // Start Calculation of the signal windows opens the eluogram windows.
    elvano::evaluation::ui::installEluogramCommands();
    elvano::shell::ui::SvxFrame frame(QDir::currentPath());
    // The information box comes first; the frame shows once it is closed.
    elvano::platform::ui::Dialog info(nullptr, elvano::resources::infoBox(), frame.languageOffset());
    elvano::platform::ui::execDialog(info);
    // Maximised: the geometry covers the screen also where no window manager
    // carries out the maximise request.
    if (QScreen* screen = QGuiApplication::primaryScreen()) frame.setGeometry(screen->availableGeometry());
    frame.showMaximized();

    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        const QString path = QDir::current().absoluteFilePath(args.at(1));
        QTimer::singleShot(0, &frame, [&frame, path] { frame.openMeasurement(path); });
    }
    return QApplication::exec();
}
