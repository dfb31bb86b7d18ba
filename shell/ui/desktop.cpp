/*
 * Saves the toolbar to the desktop file and restores it, and supplies the message text for the
 * outcome. The file holds a 24-byte signature, a child count, a type and toolbar record if there
 * is a bar, then an index and a reserved word. Saving also writes or removes a companion list of
 * data windows, which restoreDesktop does not read. Both directions share signature() and setup(),
 * so a change to either affects files already saved.
 */
#include "shell/ui/desktop.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <new>

#include "files/core/fileio.h"
#include "platform/ui/frame.h"
#include "platform/ui/mdichild.h"
#include "shell/ui/desktopwindows.h"
#include "shell/ui/svxframe.h"
#include "shell/ui/toolbar.h"

namespace elvano::shell::ui {

namespace {

QByteArray signature()
{
    QByteArray s("ELVANO Desktop file");
    s.append('\x1A');
    s.append(4, '\0');
    return s;  // 24 bytes
}

// QDataStream defaults to big-endian and to the newest format of the Qt in use. Fixing both keeps
// files readable across Qt versions.
void setup(QDataStream& s)
{
    s.setByteOrder(QDataStream::LittleEndian);
    s.setVersion(QDataStream::Qt_6_0);
}

}  // namespace

// The desktop file is built in memory and written before the companion, so WriteFailed can also
// mean that only the companion failed.
DesktopResult saveDesktop(SvxFrame& frame, const QString& path, QStringList* notStored)
{
    // The data windows have no stream type in the desktop file: the ones that
    // can be opened again from their files go into its companion file.
    const std::vector<DesktopWindow> windows = storableWindows(frame, notStored);
    QByteArray data = signature();
    QBuffer buffer(&data);
    // Append starts writing after the signature; otherwise the stream would begin at offset 0 and
    // overwrite it.
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    QDataStream out(&buffer);
    setup(out);
    Toolbar* bar = frame.toolbar();
    out << quint16(bar ? 1 : 0);
    if (bar) {
        out << quint16(ToolbarStreamType);
        bar->store(out);
    }
    out << quint16(bar ? 1 : 0);  // index of the toolbar in the child list, from 1
    out << quint16(0);            // reserved
    // QDataStream keeps its first error, so one check covers the writes above.
    if (out.status() != QDataStream::Ok) return DesktopResult::WriteFailed;
    try {
        files::writeFileAtomically(QFile::encodeName(path).toStdString(), data.constData(), std::size_t(data.size()));
    } catch (const files::FileError&) {
        return DesktopResult::WriteFailed;
    }
    const QString companion = desktopWindowsPath(path);
    if (windows.empty()) {
        // No windows: an older list must not open them again.
        if (QFile::exists(companion) && !QFile::remove(companion)) return DesktopResult::WriteFailed;
        return DesktopResult::Ok;
    }
    return writeDesktopWindows(companion, windows) ? DesktopResult::Ok : DesktopResult::WriteFailed;
}

// Failures up to the signature check leave the frame untouched. After that the child windows have
// been told to close, but the toolbar is replaced only once the whole file has been read.
DesktopResult restoreDesktop(SvxFrame& frame, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return DesktopResult::OpenFailed;
    const QByteArray head = f.read(24);
    // Compared as a zero-terminated text.
    if (QByteArray(head.constData(), int(qstrnlen(head.constData(), uint(head.size())))) !=
        QByteArray(signature().constData()))
        return DesktopResult::BadSignature;

    // Override cursors stack, so each return below has to restore this one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (platform::ui::MdiChild* c : frame.childWindows()) c->closeWindow();
    QApplication::processEvents();

    QDataStream in(&f);
    setup(in);
    Toolbar* newBar = nullptr;
    bool ok = false;
    try {
        quint16 count = 0;
        in >> count;
        ok = in.status() == QDataStream::Ok;
        for (int i = 0; ok && i < count; ++i) {
            quint16 type = 0;
            in >> type;
            // A second toolbar is refused too, so a count above 1 cannot succeed. A count of 0 is
            // valid and keeps the present bar.
            if (type != ToolbarStreamType || newBar) {
                ok = false;  // no other window type can be read back
                break;
            }
            // The frame is the parent but does not use the bar yet, so the failure paths must
            // delete it.
            newBar = new Toolbar(&frame, QStringLiteral("Toolbar_1"), Toolbar::Horizontal);
            ok = newBar->load(in);
        }
        quint16 index = 0, reserved = 0;
        in >> index >> reserved;
        ok = ok && in.status() == QDataStream::Ok && (index == 0 || (newBar && index == 1));
    } catch (const std::bad_alloc&) {
        // Out of memory while reading: the old toolbar stays.
        delete newBar;
        QApplication::restoreOverrideCursor();
        return DesktopResult::MemoryShort;
    }
    if (!ok) {
        delete newBar;
        QApplication::restoreOverrideCursor();
        return DesktopResult::ReadFailed;
    }
    if (newBar) {
        // Updates are held back so that the frame is not painted between the swap and the new
        // layout.
        platform::ui::lockWindowUpdate(&frame);
        frame.setToolbar(newBar);
        frame.relayout();
        platform::ui::lockWindowUpdate(nullptr);
    }
    QApplication::restoreOverrideCursor();
    return DesktopResult::Ok;
}

// Any offset other than German gives English.
QString desktopMessage(DesktopResult r, int languageOffset)
{
    const bool de = languageOffset == platform::German;
    switch (r) {
    case DesktopResult::WriteFailed:
        return de ? QStringLiteral("Kann Sicherungsdatei nicht schreiben")
                  : QStringLiteral("Unable to write desktop file.");
    case DesktopResult::DataWindowsOpen:
        return desktopMessage(DesktopResult::WriteFailed, languageOffset) + QLatin1Char('\n') +
               (de ? QString::fromUtf8("Datenfenster k\u00f6nnen nicht in der Sicherungsdatei gespeichert werden. "
                                       "Schlie\u00dfen Sie alle Fenster und speichern Sie dann erneut.")
                   : QStringLiteral("Data windows cannot be stored in the desktop file. "
                                    "Close all windows, then save the desktop again."));
    case DesktopResult::OpenFailed:
        return de ? QString::fromUtf8("Kann Sicherungsdatei nicht öffnen.")
                  : QStringLiteral("Unable to open desktop file.");
    case DesktopResult::BadSignature:
        return de ? QString::fromUtf8("Beschädigte Sicherungsdatei.")
                  : QStringLiteral("Invalid OR corrupted desktop file.");
    case DesktopResult::ReadFailed:
        return de ? QStringLiteral(" Fehler beim Lesen der Sicherungsdatei.")
                  : QStringLiteral("Error reading desktop file.");
    case DesktopResult::MemoryShort:
        return de ? QString::fromUtf8("Nicht genügend freier Speicher verfügbar um Datei zu öffnen.")
                  : QStringLiteral("Not enough memory to open file.");
    // Without a default label, compilers can warn when a new result lacks a text.
    case DesktopResult::Ok: break;
    }
    return QString();
}

}  // namespace elvano::shell::ui
