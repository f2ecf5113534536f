#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <aclapi.h>

namespace quorvane {

// The Windows functions through which the file access reaches the system, in one table. The program
// calls the system's own; a test may stand in for any of them for its own length, to answer as a
// Windows would that this machine is not: one without long paths, a share that refuses an access
// list, a read that blocks.
struct Win32Calls {
    decltype(&::CreateFileW) CreateFileW = ::CreateFileW;
    decltype(&::CloseHandle) CloseHandle = ::CloseHandle;
    decltype(&::ReadFile) ReadFile = ::ReadFile;
    decltype(&::WriteFile) WriteFile = ::WriteFile;
    decltype(&::GetFileType) GetFileType = ::GetFileType;
    decltype(&::GetFileSizeEx) GetFileSizeEx = ::GetFileSizeEx;
    decltype(&::GetFileInformationByHandle) GetFileInformationByHandle = ::GetFileInformationByHandle;
    decltype(&::GetFileInformationByHandleEx) GetFileInformationByHandleEx = ::GetFileInformationByHandleEx;
    decltype(&::GetFinalPathNameByHandleW) GetFinalPathNameByHandleW = ::GetFinalPathNameByHandleW;
    decltype(&::SetFilePointerEx) SetFilePointerEx = ::SetFilePointerEx;
    decltype(&::SetEndOfFile) SetEndOfFile = ::SetEndOfFile;
    decltype(&::SetFileInformationByHandle) SetFileInformationByHandle = ::SetFileInformationByHandle;
    decltype(&::DeviceIoControl) DeviceIoControl = ::DeviceIoControl;
    decltype(&::GetFileAttributesW) GetFileAttributesW = ::GetFileAttributesW;
    decltype(&::SetFileAttributesW) SetFileAttributesW = ::SetFileAttributesW;
    decltype(&::GetSecurityInfo) GetSecurityInfo = ::GetSecurityInfo;
    decltype(&::SetSecurityInfo) SetSecurityInfo = ::SetSecurityInfo;
    decltype(&::GetVolumeInformationByHandleW) GetVolumeInformationByHandleW =
        ::GetVolumeInformationByHandleW;
    decltype(&::MoveFileExW) MoveFileExW = ::MoveFileExW;
    decltype(&::GetFullPathNameW) GetFullPathNameW = ::GetFullPathNameW;
    decltype(&::Sleep) Sleep = ::Sleep;
};

Win32Calls& SystemCalls();

}  // namespace quorvane
