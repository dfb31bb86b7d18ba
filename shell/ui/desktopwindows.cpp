/*
 * Turns the frame's open data windows into tab-separated text lines and those lines back into
 * windows. For a save, storableWindows has describe make a record of each child window, and
 * writeDesktopWindows stores the records. For a restore, readDesktopWindows parses the file and
 * reopenDesktopWindows passes each record to open. The kind words are the link between the two
 * directions: describe writes them and open compares against them, so a new kind of window needs a
 * branch in both.
 */
#include "shell/ui/desktopwindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTextStream>
#include <memory>

#include "calibration/ui/calibrationwindow.h"
#include "database/core/dbftable.h"
#include "database/ui/databasewindow.h"
#include "evaluation/ui/mmdwindow.h"
#include "files/core/fileio.h"
#include "platform/ui/frame.h"
#include "platform/ui/mdichild.h"
#include "signals/ui/opencommand.h"
#include "signals/ui/signalwindow.h"

namespace elvano::shell::ui {

// Replaces the last suffix and keeps the directory: "work/ELVANO.DSK" gives "work/ELVANO.DSW", and
// "a.b.DSK" gives "a.b.DSW".
QString desktopWindowsPath(const QString& desktopPath)
{
    const QFileInfo info(desktopPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".DSW"));
}

namespace {

// Tries the window types one after the other. An empty result means the window has no file to be
// opened from, and storableWindows then reports its title instead.
std::optional<DesktopWindow> describe(platform::ui::MdiChild* c)
{
    DesktopWindow d;
    if (auto* s = qobject_cast<signals::ui::SignalWindow*>(c)) {
        d.kind = s->kind() == signals::SignalKind::Concentration ? QStringLiteral("conc") : QStringLiteral("lalls");
        d.path = s->fileName();
    } else if (auto* k = qobject_cast<calibration::ui::CalibrationWindow*>(c)) {
        d.kind = QStringLiteral("calibration");
        d.path = k->fileName();
    } else if (auto* m = qobject_cast<evaluation::ui::DistributionWindow*>(c)) {
        d.kind = QStringLiteral("distribution");
        d.path = m->path();
    } else if (auto* b = qobject_cast<database::ui::DatabaseWindow*>(c)) {
        d.kind = QStringLiteral("database");
        d.path = QString::fromStdString(b->session().table().Path());
    } else {
        return std::nullopt;
    }
    // Without a sub-window the place stays a null rectangle. It is written as 0, 0, 0, 0 and is
    // invalid again when read, so reopening leaves such a window where the frame put it.
    if (QMdiSubWindow* sub = c->subWindow()) {
        // A maximized or minimized window is stored with the place it returns to, not with the
        // area it covers now. The state is kept separately.
        d.place = sub->isMaximized() || sub->isMinimized() ? sub->normalGeometry() : sub->geometry();
        if (!d.place.isValid()) d.place = sub->geometry();
        d.state = sub->isMaximized()   ? QStringLiteral("maximized")
                  : sub->isMinimized() ? QStringLiteral("minimized")
                                       : QStringLiteral("normal");
    }
    return d;
}

}  // namespace

std::vector<DesktopWindow> storableWindows(platform::ui::FrameWindow& frame, QStringList* notStored)
{
    std::vector<DesktopWindow> out;
    for (platform::ui::MdiChild* c : frame.childWindows()) {
        if (const auto d = describe(c))
            out.push_back(*d);
        else if (notStored)
            *notStored << c->windowTitle();
    }
    return out;
}

bool writeDesktopWindows(const QString& path, const std::vector<DesktopWindow>& windows)
{
    QString text;
    for (const DesktopWindow& w : windows)
        text += QStringList{w.kind,
                            w.path,
                            QString::number(w.place.x()),
                            QString::number(w.place.y()),
                            QString::number(w.place.width()),
                            QString::number(w.place.height()),
                            w.state}
                    .join(QLatin1Char('\t')) +
                QLatin1Char('\n');
    // The whole text is built before the file is touched. An empty list gives an empty file, which
    // reads back as an empty list and not as a failure.
    const QByteArray bytes = text.toUtf8();
    try {
        files::writeFileAtomically(QFile::encodeName(path).toStdString(), bytes.constData(), std::size_t(bytes.size()));
    } catch (const files::FileError&) {
        return false;
    }
    return true;
}

// All or nothing: one bad line rejects the file, so a caller never gets part of a desktop.
std::optional<std::vector<DesktopWindow>> readDesktopWindows(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    std::vector<DesktopWindow> out;
    // The newline that ends the last line would leave an empty piece behind it; skipping empty
    // parts drops it.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Empty fields are kept here, so a line with an empty path still counts seven parts.
        const QStringList p = line.split(QLatin1Char('\t'));
        if (p.size() != 7) return std::nullopt;
        bool ok[4] = {};
        DesktopWindow w;
        w.kind = p[0];
        w.path = p[1];
        w.place = QRect(p[2].toInt(&ok[0]), p[3].toInt(&ok[1]), p[4].toInt(&ok[2]), p[5].toInt(&ok[3]));
        w.state = p[6];
        // toInt returns 0 for text that is no number, which would pass for a real coordinate; the
        // flags tell the two apart.
        if (!(ok[0] && ok[1] && ok[2] && ok[3])) return std::nullopt;
        out.push_back(w);
    }
    return out;
}

namespace {

// Opens one record's file and returns its window, or null when that fails.
platform::ui::MdiChild* open(platform::ui::FrameWindow& frame, const DesktopWindow& w, int languageOffset)
{
    if (w.kind == QStringLiteral("conc") || w.kind == QStringLiteral("lalls")) {
        const bool conc = w.kind == QStringLiteral("conc");
        // The flags select the concentration and the light-scattering signal. Exactly one is true,
        // since each stored line stands for one window.
        const auto made = signals::ui::openMeasurement(&frame, w.path, conc, !conc);
        return made.empty() ? nullptr : made.front();
    }
    if (w.kind == QStringLiteral("calibration")) return calibration::ui::openCalibrationWindow(&frame, w.path);
    if (w.kind == QStringLiteral("distribution")) return evaluation::ui::openDistributionWindow(&frame, w.path);
    if (w.kind == QStringLiteral("database")) {
        auto table = std::make_unique<database::DbfTable>();
        // The table is opened before the window is made, so a failure leaves no empty window; the
        // unique_ptr then frees the table.
        if (!table->Open(QFile::encodeName(w.path).toStdString())) return nullptr;
        auto* d = new database::ui::DatabaseWindow(&frame, std::move(table), languageOffset);
        frame.addChild(d);
        return d;
    }
    // A kind word that is not known here ends up in the caller's list of failed files.
    return nullptr;
}

}  // namespace

QStringList reopenDesktopWindows(platform::ui::FrameWindow& frame, const std::vector<DesktopWindow>& windows,
                                 int languageOffset)
{
    QStringList failed;
    for (const DesktopWindow& w : windows) {
        if (!QFileInfo::exists(w.path)) {
            failed << w.path;
            continue;
        }
        platform::ui::MdiChild* c = open(frame, w, languageOffset);
        if (!c) {
            failed << w.path;
            continue;
        }
        if (QMdiSubWindow* sub = c->subWindow()) {
            // The order matters: the window is made normal and given its place first, and
            // maximized or minimized after that, so that the stored place is the one it returns
            // to.
            sub->showNormal();
            if (w.place.isValid()) sub->setGeometry(w.place);
            if (w.state == QStringLiteral("maximized"))
                sub->showMaximized();
            else if (w.state == QStringLiteral("minimized"))
                sub->showMinimized();
        }
    }
    return failed;
}

}  // namespace elvano::shell::ui
