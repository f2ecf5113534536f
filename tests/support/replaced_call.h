#pragma once

#include <type_traits>

namespace quorvane::testing {

// Stands in for one Windows call of a table of them (the file access's, the framework's) for as long
// as the object lives, then gives the one it replaced back:
//   const ReplacedCall<SystemCalls, &Win32Calls::SetSecurityInfo> refused(RefuseSecurityInfo);
template <auto Table, auto Entry> class ReplacedCall {
public:
    using Function = std::remove_reference_t<decltype(Table().*Entry)>;

    explicit ReplacedCall(Function standIn) : m_replaced(Table().*Entry) { Table().*Entry = standIn; }
    ~ReplacedCall() { Table().*Entry = m_replaced; }
    ReplacedCall(const ReplacedCall&) = delete;
    ReplacedCall& operator=(const ReplacedCall&) = delete;

private:
    Function m_replaced;
};

}  // namespace quorvane::testing
