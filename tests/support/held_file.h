#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace quorvane::testing {

// Another program holding a file open for reading: an editor or a backup tool that shares nothing,
// or a viewer that lets others read and write it meanwhile.
class HeldFile {
public:
    HeldFile(const std::string& path, DWORD sharing)
        : m_handle(::CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~HeldFile()
    {
        if (Held()) ::CloseHandle(m_handle);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool Held() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

// What a viewer of a file shares.
constexpr DWORD kViewersSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

}  // namespace quorvane::testing
