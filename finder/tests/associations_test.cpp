/*
 * Checks which desktop entry is picked for a list of MIME types, and which types a file gets.
 * Places lays out a user and a system folder in a temporary directory, and the first test adds
 * entries and mimeapps.list files to them step by step. Each expectation depends on what was
 * written before it, so the order of the writes matters.
 */
#include <gtest/gtest.h>

#include <QString>

#include "finder/core/associations.h"
#include "tests/support/testsupport.h"

using namespace elvano::finder;

namespace {

struct Places {
    svxtest::TempDir dir;
    AssociationPlaces places;
    Places()
    {
        std::filesystem::create_directories(dir.path() / "user" / "applications");
        std::filesystem::create_directories(dir.path() / "system" / "applications" / "kde");
        // The user's list comes before the system's. Neither file exists at first, so the early
        // lookups also run without any list.
        places.mimeAppsLists = {q(dir.file("user/mimeapps.list")), q(dir.file("system/applications/mimeapps.list"))};
        places.applicationDirs = {q(dir.file("user/applications")), q(dir.file("system/applications"))};
    }
    static QString q(const std::string& s) { return QString::fromStdString(s); }
    void desktop(const std::string& rel, const std::string& body) const
    {
        svxtest::writeText(dir.file(rel), "[Desktop Entry]\nType=Application\nName=X\nExec=x %f\n" + body);
    }
};

TEST(FinderAssociation, DefaultsThenAddedThenInstalledTypes)
{
    Places p;
    p.desktop("system/applications/viewer.desktop", "MimeType=image/png;text/plain;\n");
    // The subfolder becomes part of the entry's id, joined with a dash: kde/editor.desktop is
    // expected as kde-editor.desktop.
    p.desktop("system/applications/kde/editor.desktop", "MimeType=text/plain;\n");
    p.desktop("user/applications/gone.desktop", "MimeType=text/csv;\nHidden=true\n");
    // Nothing configured: the first installed entry that takes the type.
    EXPECT_EQ(desktopEntryFor({"image/png"}, p.places), QStringLiteral("viewer.desktop"));
    EXPECT_EQ(desktopEntryFor({"application/x-unknown"}, p.places), QString());
    // A hidden entry takes nothing.
    EXPECT_EQ(desktopEntryFor({"text/csv"}, p.places), QString());
    // Types the file is a kind of count after its own.
    EXPECT_EQ(desktopEntryFor({"text/csv", "text/plain"}, p.places), QStringLiteral("kde-editor.desktop"));

    svxtest::writeText(p.dir.file("system/applications/mimeapps.list"),
                       "[Added Associations]\nimage/png=kde-editor.desktop;\n");
    // The added association wins over viewer.desktop, although the MimeType line of
    // kde-editor.desktop names only text/plain.
    EXPECT_EQ(desktopEntryFor({"image/png"}, p.places), QStringLiteral("kde-editor.desktop"));
    svxtest::writeText(p.dir.file("user/mimeapps.list"),
                       "[Default Applications]\nimage/png=missing.desktop;viewer.desktop\n"
                       "[Removed Associations]\ntext/plain=viewer.desktop;kde-editor.desktop;\n");
    // A default that is not installed is passed over.
    EXPECT_EQ(desktopEntryFor({"image/png"}, p.places), QStringLiteral("viewer.desktop"));
    // The user's list removes both entries that take text/plain, so none is left.
    EXPECT_EQ(desktopEntryFor({"text/plain"}, p.places), QString());
}

TEST(FinderAssociation, TypeOfAFileFromItsName)
{
    svxtest::TempDir dir;
    svxtest::writeText(dir.file("notes.txt"), "plain text\n");
    const QStringList types = mimeTypesOf(QString::fromStdString(dir.file("notes.txt")));
    // first() needs a non-empty list, so an empty one has to end the test here.
    ASSERT_FALSE(types.isEmpty());
    EXPECT_EQ(types.first(), QStringLiteral("text/plain"));
}

}  // namespace
