// ELVANO 4 Windows: program start.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>

#include "dialog.h"
#include "language.h"
#include "services.h"
#include "shell_dialogs.h"
#include "signalhooks.h"
#include "svxframe.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ELVANO"));
    QApplication::setOrganizationName(QStringLiteral("ELVANO"));

    // Start Calculation of the signal windows opens the eluogram windows.
    evaluation::installEluogramCommands();
    shell::SvxFrame frame(QDir::currentPath());
    // The information box comes first; the frame shows once it is closed.
    platform::Dialog info(nullptr, res::infoBox(), frame.languageOffset());
    platform::execDialog(info);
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
