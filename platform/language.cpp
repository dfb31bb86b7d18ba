/*
 * Keeps one process-wide language offset; whatever is not German becomes English.
 */
#include "language.h"

namespace platform {

namespace {
int g_offset = English;
}

int languageOffset() { return g_offset; }
void setLanguageOffset(int offset) { g_offset = offset == German ? German : English; }

}  // namespace platform
