// ELVANO.INI: the language offset kept between runs, two CR LF lines
// "[Language]" and the offset (0 English, 100 German), in the working
// directory.
#pragma once

#include <QString>

namespace elvano::shell {

// The initialisation file in dir: an existing file of that name in any
// letter case, else dir/ELVANO.INI.
QString iniPath(const QString& dir);

// The offset stored in dir's initialisation file; 0 (English) when the file
// is missing or unreadable or holds an offset other than 0 or 100.
int readLanguageOffset(const QString& dir);

// Writes the file whole (the old one stays when the write fails).  Returns
// false on failure.
bool writeLanguageOffset(const QString& dir, int offset);

}  // namespace elvano::shell
