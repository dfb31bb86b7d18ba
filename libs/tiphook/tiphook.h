/* TIPHOOK: a help text in a speech bubble while the right mouse button is
 * held down over a registered window of a Qt application.
 *
 * A window handle is the address of a QWidget of the calling application.
 * Colours are 32-bit 0x00BBGGRR values (red in the low byte).  Texts are
 * zero-terminated UTF-8.  Both exports are called from the application's GUI
 * thread; TIPHOOK_LASTERROR() tells whether the last call succeeded.
 *
 * While the library is loaded and a QApplication exists, an application-wide
 * event filter watches the right button: pressing it over a registered window
 * (or over a direct child of a window registered with flag bit 0) shows that
 * window's text beside the mouse; releasing it removes the bubble.  One
 * bubble is shown at a time.
 */
#ifndef ELVANO_TIPHOOK_H
#define ELVANO_TIPHOOK_H

#include "types/svxabi.h"

/* Flags of REGISTERWINDOW. */
#define TIPHOOK_CHILDREN 0x0001 /* the entry also serves the direct children of the window */
#define TIPHOOK_OWN_COPY 0x0002 /* the library keeps a copy of Txt; else Txt must stay valid */

/* Appends an entry for hWindow.  A window registered twice shows the text of
 * its first entry. */
SVX_API void REGISTERWINDOW(void* hWindow, int16_t Flags, const char* Txt, uint32_t Color, uint32_t BkGnd);

/* Removes the first entry for hWindow and frees its copy of the text. */
SVX_API void UNREGISTERWINDOW(void* hWindow);

SVX_API int16_t TIPHOOK_LASTERROR(void);
SVX_API const char* TIPHOOK_LASTERRORTEXT(void);

#endif
