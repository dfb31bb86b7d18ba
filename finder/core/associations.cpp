/*
 * Works out which installed program the desktop would use for a file by reading the
 * "mimeapps.list" and ".desktop" files itself. hasDesktopAssociation chains the steps: mimeTypesOf
 * names the file's types, systemAssociationPlaces says where to look, and desktopEntryFor picks an
 * entry id. Both kinds of file go through readIni. Nothing is kept between calls, so a query reads
 * the files again and sees changes at once. Priority lies only in the order of the lists and
 * folders: the first acceptable hit wins.
 */
#include "finder/core/associations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QMimeType>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

namespace elvano::finder {

namespace {

// section -> key -> the values of a ';'-separated list.
using IniFile = QHash<QString, QHash<QString, QStringList>>;

// A file that cannot be opened gives an empty result, so callers treat a missing list as one
// without entries. "text/plain=a.desktop;b.desktop;" becomes the key "text/plain" with two values.
// A key repeated in its section replaces the earlier values.
IniFile readIni(const QString& path)
{
    IniFile ini;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return ini;
    QTextStream in(&f);
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        QStringList values;
        for (const QString& v : line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) values << v.trimmed();
        ini[section][line.left(eq).trimmed()] = values;
    }
    return ini;
}

// A variable that is set but empty counts as unset.
QString envOr(const char* name, const QString& fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

struct DesktopEntry {
    QString path;
    QStringList mimeTypes;
};

// Installed desktop entries by id ("kde/foo.desktop" has the id
// "kde-foo.desktop"); a more important folder hides the same id further on.
// Hidden entries are left out, but still hide their id.
QList<QPair<QString, DesktopEntry>> installedEntries(const QStringList& dirs, QSet<QString>& usable)
{
    QList<QPair<QString, DesktopEntry>> entries;
    QSet<QString> ids;
    for (const QString& dir : dirs) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList found;
        while (it.hasNext()) found << it.next();
        // The iterator's order is unspecified; sorting makes the choice between several matching
        // programs repeatable.
        found.sort();
        for (const QString& path : found) {
            QString id = QDir(dir).relativeFilePath(path);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (ids.contains(id)) continue;
            // The id is claimed before the entry is read, so that a hidden entry still blocks the
            // same id in later folders.
            ids.insert(id);
            const IniFile ini = readIni(path);
            const auto section = ini.value(QStringLiteral("Desktop Entry"));
            if (section.value(QStringLiteral("Hidden")).value(0) == QLatin1String("true")) continue;
            usable.insert(id);
            entries.append({id, DesktopEntry{path, section.value(QStringLiteral("MimeType"))}});
        }
    }
    return entries;
}

}  // namespace

// The user's own folders come before the system's, and configuration before data, because
// desktopEntryFor takes the first hit.
AssociationPlaces systemAssociationPlaces()
{
    const QString home = QDir::homePath();
    const QString configHome = envOr("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    const QStringList configDirs =
        envOr("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString dataHome = envOr("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    const QStringList dataDirs = envOr("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                                     .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    AssociationPlaces p;
    p.mimeAppsLists << configHome + QStringLiteral("/mimeapps.list");
    for (const QString& d : configDirs) p.mimeAppsLists << d + QStringLiteral("/mimeapps.list");
    p.mimeAppsLists << dataHome + QStringLiteral("/applications/mimeapps.list");
    p.applicationDirs << dataHome + QStringLiteral("/applications");
    for (const QString& d : dataDirs) {
        p.mimeAppsLists << d + QStringLiteral("/applications/mimeapps.list");
        p.applicationDirs << d + QStringLiteral("/applications");
    }
    return p;
}

// The type is the outer loop, so a more specific type wins over a better kind of association: for
// "text/x-csrc" then "text/plain", a program that merely declares the first beats the default for
// the second. Within one type the defaults come first, then added associations, then the MimeType
// entries. Ids that are not installed or are hidden are skipped.
QString desktopEntryFor(const QStringList& mimeTypes, const AssociationPlaces& places)
{
    QList<IniFile> lists;
    for (const QString& l : places.mimeAppsLists) lists << readIni(l);
    QSet<QString> ids;
    const auto entries = installedEntries(places.applicationDirs, ids);
    // A removal in one list counts against the id whichever list or entry offers it.
    const auto removed = [&](const QString& mime, const QString& id) {
        for (const IniFile& l : lists)
            if (l.value(QStringLiteral("Removed Associations")).value(mime).contains(id)) return true;
        return false;
    };
    for (const QString& mime : mimeTypes) {
        for (const char* section : {"Default Applications", "Added Associations"})
            for (const IniFile& l : lists)
                for (const QString& id : l.value(QString::fromLatin1(section)).value(mime))
                    if (ids.contains(id) && !removed(mime, id)) return id;
        for (const auto& e : entries)
            if (e.second.mimeTypes.contains(mime) && !removed(mime, e.first)) return e.first;
    }
    return QString();
}

// Aliases are included because a list or desktop entry may use an older name of the same type.
QStringList mimeTypesOf(const QString& file)
{
    const QMimeType t = QMimeDatabase().mimeTypeForFile(file);
    if (!t.isValid()) return {};
    QStringList r{t.name()};
    r << t.aliases() << t.allAncestors();
    r.removeDuplicates();
    return r;
}

QString desktopOpener() { return QStandardPaths::findExecutable(QStringLiteral("xdg-open")); }

// The opener is checked first, which spares reading all the lists when nothing could start the
// file anyway.
bool hasDesktopAssociation(const QString& file)
{
    return !desktopOpener().isEmpty() && !desktopEntryFor(mimeTypesOf(file), systemAssociationPlaces()).isEmpty();
}

}  // namespace elvano::finder
