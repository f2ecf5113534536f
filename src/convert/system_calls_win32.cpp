/*
 * Hands out one shared table of system calls, the same on every call.
 */
#include "system_calls_win32.h"

namespace quorvane {

Win32Calls& SystemCalls()
{
    // Built on first use; any entry a caller replaces stays replaced for later callers.
    static Win32Calls calls;
    return calls;
}

}  // namespace quorvane
