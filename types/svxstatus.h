// Library-side helpers for the failure reporting of svxabi.h.
#pragma once

#include <string>
#include <utility>

#include "types/svxabi.h"
#include "types/svxtypes.h"

namespace svx {

// A failure with its ABI code, thrown inside a library and turned into the
// library's status by guarded().
class LibError : public std::runtime_error {
public:
    LibError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

struct CallStatus {
    int code = SVX_OK;
    std::string text;
    void clear()
    {
        code = SVX_OK;
        text.clear();
    }
    void set(int c, std::string t)
    {
        code = c;
        text = std::move(t);
    }
};

// Runs body, converting every exception into the status.  Returns true when
// the body completed.
template <class Body>
bool guarded(CallStatus& st, const char* function, Body&& body) noexcept
{
    st.clear();
    try {
        body();
        return true;
    } catch (const LibError& e) {
        st.set(e.code(), std::string(function) + ": " + e.what());
    } catch (const RealRangeError& e) {
        st.set(SVX_ERR_REAL_RANGE, std::string(function) + ": " + e.what());
    } catch (const CapacityError& e) {
        st.set(SVX_ERR_CAPACITY, std::string(function) + ": " + e.what());
    } catch (const std::bad_alloc&) {
        st.set(SVX_ERR_INTERNAL, std::string(function) + ": out of memory");
    } catch (const std::exception& e) {
        st.set(SVX_ERR_INTERNAL, std::string(function) + ": " + e.what());
    } catch (...) {
        st.set(SVX_ERR_INTERNAL, std::string(function) + ": unknown failure");
    }
    return false;
}

}  // namespace svx

// Defines the status object of library L and its two exports.  Use once in one
// source file of the library, at namespace scope.
#define SVX_DEFINE_LIBRARY_STATUS(L)                                                        \
    namespace {                                                                             \
    thread_local ::svx::CallStatus g_status_##L;                                            \
    }                                                                                       \
    ::svx::CallStatus& L##_status() { return g_status_##L; }                                \
    SVX_API int16_t L##_LASTERROR(void) { return static_cast<int16_t>(g_status_##L.code); } \
    SVX_API const char* L##_LASTERRORTEXT(void) { return g_status_##L.text.c_str(); }

// Declares the accessor so that other sources of the same library can reach it.
#define SVX_DECLARE_LIBRARY_STATUS(L) ::svx::CallStatus& L##_status()
