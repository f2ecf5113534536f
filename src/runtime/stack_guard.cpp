#include "stack_guard.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <initializer_list>

std::uintptr_t __stack_chk_guard;

namespace {

// The program's memory can no longer be trusted: it ends at once, running none of its own code on
// the way, with the status Windows itself reports for an overrun stack buffer.
[[noreturn]] void EndOnOverrun()
{
    ::TerminateProcess(::GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
    __builtin_unreachable();
}

// splitmix64's finaliser: every bit of the input reaches every bit of the output.
std::uint64_t Scramble(std::uint64_t x)
{
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

std::uint64_t Joined(DWORD high, DWORD low)
{
    return static_cast<std::uint64_t>(high) << 32 | low;
}

// Seeds the guard before any of the program's own constructors run, from what differs in every
// process: the time, the counter, the ids, and where address space layout randomisation put the
// stack and the program. Unprotected itself, since it changes the guard that its own check would read.
__attribute__((constructor(101), no_stack_protector)) void SeedStackGuard()
{
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    std::uint64_t seed = 0;
    for (const std::uint64_t source :
         {Joined(now.dwHighDateTime, now.dwLowDateTime),
          static_cast<std::uint64_t>(counter.QuadPart),
          Joined(::GetCurrentProcessId(), ::GetCurrentThreadId()),
          ::GetTickCount64(),
          static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&now)),
          static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&Scramble))}) {
        seed = Scramble(seed ^ source);
    }
    __stack_chk_guard = static_cast<std::uintptr_t>(seed);
}

}  // namespace

void __stack_chk_fail()
{
    EndOnOverrun();
}

void __chk_fail()
{
    EndOnOverrun();
}
