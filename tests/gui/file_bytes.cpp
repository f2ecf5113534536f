/*
 * File helpers for the GUI tests. Narrow paths are turned from the ANSI code page into UTF-16 and
 * go through the wide overloads, so double-byte names reach the same files the program opens. A
 * write that fails is reported as a gtest failure and returns nothing, while a read returns
 * nullopt when the file can't be opened. TreeOf takes a recursive snapshot of a directory as an
 * ordered map, so two snapshots compare with ==.
 */
#include "file_bytes.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

namespace quorvane::gui {

std::wstring Wide(const std::string& text)
{
    const int length = static_cast<int>(text.size());
    // Two passes: the first, with no buffer, returns the needed length. Because the length is
    // given explicitly, no terminator is counted. An empty text gives 0 and thus an empty result.
    std::wstring wide(
        static_cast<std::size_t>(::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0)), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    WriteBytes(Wide(path), bytes);
}

void WriteBytes(const std::wstring& path, const Bytes& bytes)
{
    // CREATE_ALWAYS cuts an existing file down to nothing, so old content longer than the new
    // bytes leaves no tail.
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // A test whose files are not there would show nothing, so it fails.
    if (file == INVALID_HANDLE_VALUE ||
        !::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        ADD_FAILURE() << "could not write " << path;
    }
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
}

std::optional<Bytes> ReadBytes(const std::string& path)
{
    return ReadBytes(Wide(path));
}

std::optional<Bytes> ReadBytes(const std::wstring& path)
{
    // Sharing read and write lets a file be read while another process still has it open for
    // writing.
    const HANDLE file = ::CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    Bytes bytes(::GetFileSize(file, nullptr));
    DWORD received = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &received, nullptr);
    ::CloseHandle(file);
    // A short read shrinks the result to the bytes actually received.
    bytes.resize(received);
    return bytes;
}

bool IsDirectory(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeSparseFile(const std::string& path, std::uintmax_t size)
{
    // CREATE_NEW fails if the file already exists, and then made is false.
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    const bool made = file != INVALID_HANDLE_VALUE && ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
        ::SetEndOfFile(file);
    ::CloseHandle(file);
    return made;
}

Tree TreeOf(const std::string& directory)
{
    Tree tree;
    WIN32_FIND_DATAA found{};
    const HANDLE search = ::FindFirstFileA((directory + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return tree;
    do {
        const std::string name = found.cFileName;
        // "." and ".." are skipped, or the walk would never end.
        if (name == "." || name == "..") continue;
        const std::string path = directory + "\\" + name;
        if (IsDirectory(path)) {
            // Directories are entered with no content, then their subtree is merged in. Keys are
            // full paths, so the merge never collides.
            tree.emplace(path, std::nullopt);
            tree.merge(TreeOf(path));
        } else {
            tree.emplace(path, ReadBytes(path));
        }
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return tree;
}

}  // namespace quorvane::gui
