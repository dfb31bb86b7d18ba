// The desktop's program for a file's type: the freedesktop.org rules of the
// "mimeapps.list" files and the MimeType entries of the installed ".desktop"
// files.  The file finder starts a file of a type that has such a program
// through the desktop's opener "xdg-open".
#pragma once

#include <QString>
#include <QStringList>

namespace elvano::finder {

struct AssociationPlaces {
    QStringList mimeAppsLists;    // "mimeapps.list" files, most important first
    QStringList applicationDirs;  // folders of ".desktop" files, most important first
};

// The places of the current user and system ($XDG_CONFIG_HOME,
// $XDG_CONFIG_DIRS, $XDG_DATA_HOME and $XDG_DATA_DIRS with their defaults).
AssociationPlaces systemAssociationPlaces();

// The desktop entry (for example "org.gnome.gedit.desktop") that opens files
// of one of the types (most specific first), or "" when none is installed.
QString desktopEntryFor(const QStringList& mimeTypes, const AssociationPlaces& places);

// The type of a file and the types it is a kind of, most specific first.
QStringList mimeTypesOf(const QString& file);

// The desktop's opener, or "" when it is not installed.
QString desktopOpener();

// Whether file can be started through the desktop's association: an opener
// is installed and a program is associated with the file's type.
bool hasDesktopAssociation(const QString& file);

}  // namespace elvano::finder
