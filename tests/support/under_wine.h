#pragma once

namespace quorvane::testing {

// Whether this Windows program runs under Wine rather than on Windows itself: some behaviours can be
// seen only on the one, and their tests skip themselves on the other, saying why.
bool UnderWine();

}  // namespace quorvane::testing
