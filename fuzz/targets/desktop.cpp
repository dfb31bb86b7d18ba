// The desktop file reader on a frame of the program (offscreen).
#include "shell/ui/desktop.h"

#include <QApplication>

#include "fuzz/fuzzcommon.h"
#include "platform/testing/scripted.h"
#include "shell/ui/svxframe.h"

namespace {

elvano::shell::ui::SvxFrame* frame()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static.
    static int argc = 1;
    static char name[] = "fuzz_desktop";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Qt chooses its platform plugin while QApplication is constructed, so this must come
        // first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
    static elvano::platform::ui::test::ScriptedServices* services = new elvano::platform::ui::test::ScriptedServices;
    (void)services;
    // One frame serves all inputs of the process; whatever an input leaves in it is there for the
    // next.
    static elvano::shell::ui::SvxFrame* f =
        new elvano::shell::ui::SvxFrame(QString::fromStdString(elvano::fuzz::scratchDir()));
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = elvano::fuzz::scratchPath("ELVANO.DSK");
    elvano::fuzz::writeBytes(path, data, size);
    elvano::shell::ui::restoreDesktop(*frame(), QString::fromStdString(path));
    // Handles events the restore has posted, so a crash in them counts against this input.
    QApplication::processEvents();
    return 0;
}
