// The exported entry point of the desmearing library.  The same source makes
// SVXHMM and SVXHMM1; SVXHMM_LIBRARY names the library whose status the
// entry point reports (SVXHMM or SVXHMM1).
#include "libs/svxhmm/desmear.h"
#include "types/svxabi.h"
#include "types/svxstatus.h"

#if SVXHMM_SECOND_BUILD
#include "libs/svxhmm1/svxhmm1.h"
#else
#include "libs/svxhmm/svxhmm.h"
#endif

// Expands the library name before it is pasted into the status names.
#define SVXHMM_DEFINE_STATUS(L) SVX_DEFINE_LIBRARY_STATUS(L)
#define SVXHMM_STATUS_OF(L) SVXHMM_STATUS_PASTE(L)
#define SVXHMM_STATUS_PASTE(L) L##_status

SVXHMM_DEFINE_STATUS(SVXHMM_LIBRARY)

SVX_API void DESMEAR_SAMPLE(const char* InFile, const char* KalFile, PMess* v1, PMess* ev, PMess* grev, int16_t* anz1)
{
    svx::guarded(SVXHMM_STATUS_OF(SVXHMM_LIBRARY)(), "DESMEAR_SAMPLE", [&] {
        if (!InFile || !KalFile || !v1 || !ev || !grev || !anz1)
            throw svx::LibError(SVX_ERR_ARGUMENT, "an argument is missing");
        const svx::hmm::Result r = svx::hmm::desmear_sample(InFile, KalFile, *v1, *ev, *grev);
        *anz1 = static_cast<Integer>(r.n);
    });
}
