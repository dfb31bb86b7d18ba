#include "platform/core/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace elvano::platform {

namespace {
int g_offset = English;

// Qt's own dialogs (file, colour and font choosers, the buttons of message
// boxes) speak the language of the menus too.
void followWithQtDialogs(int offset)
{
    static QTranslator* german = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (offset == German) {
        if (german) return;
        auto* t = new QTranslator(app);
        if (!t->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            delete t;  // no translations installed: the dialogs stay English
            return;
        }
        QCoreApplication::installTranslator(t);
        german = t;
    } else if (german) {
        QCoreApplication::removeTranslator(german);
        delete german;
        german = nullptr;
    }
}
}  // namespace

int languageOffset() { return g_offset; }
void setLanguageOffset(int offset)
{
    g_offset = offset == German ? German : English;
    followWithQtDialogs(g_offset);
}

}  // namespace elvano::platform
