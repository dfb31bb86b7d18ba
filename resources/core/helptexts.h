// Bilingual texts of the program that are not part of a menu or dialog.
#pragma once

#include <QString>

#include "platform/core/resources.h"

namespace elvano::resources {

// Help text number of a menu item (0: none).  Popups are looked up by the
// number of their first item.
int helpTextNumber(int command, bool isPopup);
// The status-strip text of a help text number ("" when there is none).
QString helpText(int number, int languageOffset);

// Handbook pages (topic, HTML) in the given language.
std::vector<std::pair<QString, QString>> handbookPages(int languageOffset);

}  // namespace elvano::resources
