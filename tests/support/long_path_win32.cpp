#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "long_path.h"

namespace quorvane::testing {

bool WriteLong(const std::string& path, const Bytes& bytes)
{
    const HANDLE file =
        CreateFileW(Extended(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return CloseHandle(file) && wrote && written == bytes.size();
}

std::optional<Bytes> ReadLong(const std::string& path)
{
    const HANDLE file = CreateFileW(
        Extended(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    Bytes bytes(GetFileSize(file, nullptr));
    DWORD received = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &received, nullptr);
    CloseHandle(file);
    bytes.resize(received);
    return bytes;
}

std::wstring Extended(const std::string& path)
{
    const int length = static_cast<int>(path.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), length, wide.data(), static_cast<int>(wide.size()));
    return L"\\\\?\\" + wide;
}

std::set<std::wstring> NamesIn(const std::string& folder)
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((Extended(folder) + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.insert(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

DeepFolder::DeepFolder(const std::string& parent, std::size_t length)
{
    std::string path = parent;
    while (path.size() < length) {
        path += std::string(50, 'd') + '\\';
        CreateDirectoryW(Extended(path).c_str(), nullptr);
        m_levels.push_back(path);
    }
}

DeepFolder::~DeepFolder()
{
    for (auto level = m_levels.rbegin(); level != m_levels.rend(); ++level) {
        for (const std::wstring& name : NamesIn(*level)) DeleteFileW((Extended(*level) + name).c_str());
        RemoveDirectoryW(Extended(*level).c_str());
    }
}

}  // namespace quorvane::testing
