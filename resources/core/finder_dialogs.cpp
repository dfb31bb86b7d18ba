/*
 * Describes the file finder's search mask, its choice of place, its options and its result list as
 * one constant template. The template is built on the first call and returned by reference;
 * searching and filling the fields are not done here.
 */
#include "resources/core/finder_dialogs.h"

using namespace elvano::platform;

namespace elvano::resources {

const DialogTemplate& fileFinderDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 132;
        d.caption = Tr("Find File", "Suchen...");
        // The edit starts with the mask *.* already in it.
        ControlTemplate mask = control(finder::Mask, ControlKind::Edit, 0, 1, Tr("*.*"));
        mask.width = 14;
        ControlTemplate whole =
            control(finder::WholeDrive, ControlKind::Radio, 2, 0, Tr("Whole Drive", "Ganzes Laufwerk"), 3);
        ControlTemplate work =
            control(finder::WorkDirectory, ControlKind::Radio, 3, 0, Tr("Windows Directory", "Windows Verzeichnis"), 3);
        ControlTemplate current = control(finder::CurrentPath, ControlKind::Radio, 4, 0,
                                          Tr("Current Path with all Subdirectories", "momentaner Pfad"), 3);
        // One shared group number ties the three radios together as alternatives. It has to be set
        // before the list below copies them. No radio is preselected in this template.
        whole.group = work.group = current.group = 1;
        ControlTemplate results = control(finder::Results, ControlKind::ListBox, 7, 0, Tr(), 3);
        results.width = 80;
        // Directory in row 6 and Status in row 8 start empty and enclose the result list in row 7.
        d.controls = {
            text(0, 0, Tr("Filemask :", "Maske :")),
            mask,
            text(1, 0, Tr("Search for Files in:", "Suche Datei in"), 3),
            whole,
            work,
            current,
            control(finder::ShowInfos, ControlKind::Check, 5, 0, Tr("Show File Infos", "Datei Infos")),
            control(finder::QuickSearch, ControlKind::Check, 5, 1, Tr("Quick Search", "Schnell suchen")),
            control(finder::Directory, ControlKind::Static, 6, 0, Tr(""), 3),
            results,
            control(finder::Status, ControlKind::Static, 8, 0, Tr(""), 3),
            button(finder::Start, Tr("Start"), true),
            button(finder::End, Tr("End", "Ende")),
        };
        return d;
    }();
    return t;
}

}  // namespace elvano::resources
