#pragma once

#include <type_traits>

#include "system_calls_win32.h"

namespace quorvane::testing {

// Stands in for one Windows call of the file access for as long as the object lives, then gives
// the system's own back:
//   const ReplacedCall<&Win32Calls::SetSecurityInfo> refused(RefuseSecurityInfo);
template <auto Entry> class ReplacedCall {
public:
    using Function = std::remove_reference_t<decltype(SystemCalls().*Entry)>;

    explicit ReplacedCall(Function standIn) : m_replaced(SystemCalls().*Entry)
    {
        SystemCalls().*Entry = standIn;
    }
    ~ReplacedCall() { SystemCalls().*Entry = m_replaced; }
    ReplacedCall(const ReplacedCall&) = delete;
    ReplacedCall& operator=(const ReplacedCall&) = delete;

private:
    Function m_replaced;
};

}  // namespace quorvane::testing
