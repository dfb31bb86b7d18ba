/* PRNSETUP: changes the user's default printer from any program.
 *
 * On this system the printers are the CUPS destinations.  "The default
 * printer" is the user's default destination, the installed printers are the
 * destinations the scheduler lists, and the settings a printer keeps as its
 * defaults are the destination's saved options in the user's lpoptions file
 * (orientation-requested, copies), written through libcups.
 *
 * Every export takes the owner window first: the address of a QWidget of the
 * calling application, or 0 for the window that has the focus.  Messages are
 * shown in a message box owned by that window when the caller runs a Qt
 * application (QApplication) on the calling thread, and are written to
 * standard error as "Caption: text" otherwise.  The exports return nothing;
 * PRNSETUP_LASTERROR() tells a program whether the last call succeeded.
 */
#ifndef ELVANO_PRNSETUP_H
#define ELVANO_PRNSETUP_H

#include "types/svxabi.h"

/* Sets the default printer's orientation to portrait. */
SVX_API void PORTRAIT(void* hWindow);

/* Sets the default printer's orientation to landscape. */
SVX_API void LANDSCAPE(void* hWindow);

/* Makes the installed printer whose name equals PrinterName exactly (letter
 * case included) the default printer.  PrinterName is a length-prefixed
 * string: byte 0 holds the length (0..255), the characters follow.  With
 * Notify = 1 the new printer's name is confirmed in a message. */
SVX_API void SETPRINTERAS(void* hWindow, int16_t Notify, const uint8_t* PrinterName);

/* Sets the default printer's number of copies (1..999).  With Notify > 0 the
 * number is confirmed in a message. */
SVX_API void SETPRINTERCOPIES(void* hWindow, int16_t Copies, int16_t Notify);

SVX_API int16_t PRNSETUP_LASTERROR(void);
SVX_API const char* PRNSETUP_LASTERRORTEXT(void);

#endif
