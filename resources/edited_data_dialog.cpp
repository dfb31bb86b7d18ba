/*
 * Supplies the template of the yes/no question about taking changed signal data over as raw data.
 * It is built on the first call and then kept, so all callers share one object and the reference
 * stays valid.
 */
#include "edited_data_dialog.h"

using namespace platform;

namespace res {

const DialogTemplate& changesOptionsDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 116;
        d.caption = Tr("Changes - Options", "Änderungen - Optionen");
        d.controls = {text(0, 0, Tr("The Signal Data have been changed !", "Die Signaldaten wurden geändert !")),
                      text(1, 0, Tr("Accept these Changes as new Raw Data ?",
                                    "Diese Änderungen als neue Rohdaten übernehmen ?")),
                      button(IDYES, Tr("&Yes", "&Ja"), true), button(IDNO, Tr("&No", "&Nein"))};
        return d;
    }();
    return t;
}

}  // namespace res
