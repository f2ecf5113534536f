// The other process of the stack guard tests, compiled and linked as quorvane.exe is. Its jobs:
//   local N      writes N bytes, one at a time, into a 16-byte buffer on the stack
//   static N     copies N bytes with memcpy into a 16-byte buffer that is not on the stack
//   guard FILE   writes the stack guard's value into FILE
// Exit codes: 0 done, 2 bad arguments or a file that could not be written; a program stopped by an
// exception ends with the exception's code, so that the run-time library's trap on a caught overrun
// (an illegal instruction) is told apart from the crash of one that was not caught.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The stack protector's guard value, kept by the compiler's run-time library.
extern "C" void* __stack_chk_guard;

namespace {

constexpr std::size_t kBufferSize = 16;

// Nothing but the stack protector sees this overrun: no library call is involved. Not inlined, so
// that the buffer and its guard are this function's own.
[[gnu::noinline]] int FillLocalBuffer(std::size_t count)
{
    char buffer[kBufferSize];
    volatile char* bytes = buffer;
    for (std::size_t i = 0; i < count; ++i) bytes[i] = 'x';
    return bytes[0];
}

char g_source[4 * kBufferSize];
char g_buffer[kBufferSize];

// Nothing but the fortified memcpy sees this overrun: no stack is involved, and the bytes past the
// buffer belong to no one else.
[[gnu::noinline]] int CopyIntoStaticBuffer(std::size_t count)
{
    std::memcpy(g_buffer, g_source, count);
    return static_cast<volatile char*>(g_buffer)[0];
}

int WriteGuard(const char* path)
{
    std::FILE* file = std::fopen(path, "w");
    if (!file) return 2;
    const bool written =
        std::fprintf(file,
                     "%llx",
                     static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(__stack_chk_guard))) >
        0;
    return std::fclose(file) == 0 && written ? 0 : 2;
}

LONG WINAPI EndWithExceptionCode(EXCEPTION_POINTERS* exception)
{
    ::ExitProcess(exception->ExceptionRecord->ExceptionCode);
}

}  // namespace

int main(int argc, char** argv)
{
    ::SetUnhandledExceptionFilter(EndWithExceptionCode);
    if (argc != 3) return 2;
    const std::string_view job = argv[1];
    if (job == "guard") return WriteGuard(argv[2]);
    const auto count = static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10));
    if (count > sizeof g_source) return 2;
    if (job == "local") return FillLocalBuffer(count) == 'x' ? 0 : 2;
    if (job == "static") return CopyIntoStaticBuffer(count) == 0 ? 0 : 2;
    return 2;
}
