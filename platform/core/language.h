// The language offset in force: 0 (English) or 100 (German).  The frame sets
// it on start and on every switch; windows and dialogs read it when they open.
#pragma once

#include "platform/core/resources.h"

namespace elvano::platform {

int languageOffset();
void setLanguageOffset(int offset);
// The text of t in the current language.
inline const QString& tr2(const Tr& t) { return t.get(languageOffset()); }
inline QString tr2(const char* en, const char* de)
{
    return QString::fromUtf8(languageOffset() == platform::German ? de : en);
}

}  // namespace elvano::platform
