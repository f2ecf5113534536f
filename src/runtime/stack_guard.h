#pragma once

#include <cstdint>

// The names that code compiled with -fstack-protector-strong and _FORTIFY_SOURCE refers to. libssp
// has them too, but seeds its guard through ADVAPI32; these need nothing beyond KERNEL32.
extern "C" {
// The value every protected function keeps beside its locals and checks before it returns; a
// different one in every process.
extern std::uintptr_t __stack_chk_guard;
// A protected function found its copy of the guard overwritten.
[[noreturn]] void __stack_chk_fail();
// A fortified library call was given more than its destination holds.
[[noreturn]] void __chk_fail();
}
