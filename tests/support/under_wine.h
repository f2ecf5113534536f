#pragma once

namespace quorvane::testing {

// Whether this Windows program runs under Wine rather than on Windows itself: some behaviours can be
// seen only on the one, and their tests skip themselves on the other, saying why.
bool UnderWine();

// Why a test that watches a conversion's temporary grow, to know how far the conversion has got,
// skips itself on Windows: Windows lets no other program look into a file that is due for removal,
// as the temporary is while it is written; Wine does.
inline constexpr char kTemporaryUnseenOnWindows[] =
    "Windows lets no other program look into the temporary while it is written";

}  // namespace quorvane::testing
