#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <aclapi.h>
#include <winioctl.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "file_access.h"
#include "system_calls_win32.h"
#include "system_path_win32.h"

namespace quorvane {
namespace {

// One system call moves at most this much, well inside a DWORD.
constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

// The 128-bit file number, where the volume gives one (ReFS numbers files by 128 bits). The system
// headers declare it only for programs that require Windows 8, which introduced it; on Windows 7
// the query fails and the 64-bit index serves.
struct FileIdInformation {
    ULONGLONG volumeSerialNumber;
    BYTE fileId[16];
};
constexpr auto kFileIdInformationClass = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);

// The path that the system resolved for an open file, links and all; nothing where it tells none.
std::optional<std::wstring> ResolvedPathOf(HANDLE handle)
{
    std::wstring path(MAX_PATH, L'\0');
    DWORD length =
        SystemCalls().GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length >= path.size()) {
        path.resize(length);
        length =
            SystemCalls().GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    }
    if (length == 0 || length >= path.size()) return std::nullopt;
    path.resize(length);
    return path;
}

// The resolved path in UTF-8, which holds any path, unlike the ANSI code page.
std::string FinalPathOf(HANDLE handle)
{
    const std::optional<std::wstring> path = ResolvedPathOf(handle);
    if (!path) return {};
    const int wideLength = static_cast<int>(path->size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, path->data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path->data(), wideLength, text.data(), size, nullptr, nullptr);
    return text;
}

// The identity of a file on a disk.
FileIdentity IdentityOf(HANDLE handle)
{
    FileIdentity identity;
    FileIdInformation numbered{};
    BY_HANDLE_FILE_INFORMATION info{};
    if (SystemCalls().GetFileInformationByHandleEx(
            handle, kFileIdInformationClass, &numbered, sizeof numbered)) {
        identity.volume = numbered.volumeSerialNumber;
        std::memcpy(identity.id.data(), numbered.fileId, sizeof numbered.fileId);
    } else if (SystemCalls().GetFileInformationByHandle(handle, &info)) {
        identity.volume = info.dwVolumeSerialNumber;
        const std::uint64_t index =
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        std::memcpy(identity.id.data(), &index, sizeof index);
    }
    // Some network redirectors number every file 0: the path the system resolves to must tell.
    if (identity.id == FileIdentity{}.id) identity.finalPath = FinalPathOf(handle);
    return identity;
}

class Win32File final : public OpenFile {
public:
    Win32File() = default;
    ~Win32File() override
    {
        if (m_handle != INVALID_HANDLE_VALUE) SystemCalls().CloseHandle(m_handle);
    }
    Win32File(const Win32File&) = delete;
    Win32File& operator=(const Win32File&) = delete;

    // The object is made before the file is opened, so that running out of memory can never leave
    // an open handle without an owner.
    void Adopt(HANDLE handle)
    {
        m_handle = handle;
        const DWORD type = SystemCalls().GetFileType(handle);
        m_onDisk = type == FILE_TYPE_DISK;
        m_pipe = type == FILE_TYPE_PIPE;
        // A device or a pipe keeps the empty identity: it is nothing that an output could
        // overwrite or that could be removed.
        if (m_onDisk) m_identity = IdentityOf(handle);
    }

    // A file on disk is refused if it is a directory, or read-only where it is to be written: Wine
    // run as root opens a read-only file for writing, but the attribute must win all the same.
    bool Usable(bool forWriting) const
    {
        if (!m_onDisk) return !forWriting;
        BY_HANDLE_FILE_INFORMATION info{};
        if (!SystemCalls().GetFileInformationByHandle(m_handle, &info)) return false;
        const bool isDirectory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        return !isDirectory && !(forWriting && readOnly);
    }

    const FileIdentity& Identity() const override { return m_identity; }
    bool OnDisk() const override { return m_onDisk; }

    std::optional<std::uint64_t> Size() const override
    {
        LARGE_INTEGER size{};
        if (!m_onDisk || !SystemCalls().GetFileSizeEx(m_handle, &size)) return std::nullopt;
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    // Has the file system compress the file as it is written, where the volume can (NTFS).
    void Compress()
    {
        USHORT format = COMPRESSION_FORMAT_DEFAULT;
        DWORD returned = 0;
        SystemCalls().DeviceIoControl(
            m_handle, FSCTL_SET_COMPRESSION, &format, sizeof format, nullptr, 0, &returned, nullptr);
    }

    std::optional<std::size_t> Read(std::span<std::byte> buffer) override
    {
        DWORD received = 0;
        const DWORD wanted = static_cast<DWORD>(std::min(buffer.size(), kLargestTransfer));
        if (SystemCalls().ReadFile(m_handle, buffer.data(), wanted, &received, nullptr)) return received;
        // A pipe whose writer has closed it is at its end; anything else that says so was cut off.
        if (m_pipe && GetLastError() == ERROR_BROKEN_PIPE) return 0;
        return std::nullopt;
    }

    bool Write(std::span<const std::byte> bytes) override
    {
        while (!bytes.empty()) {
            DWORD written = 0;
            const DWORD wanted = static_cast<DWORD>(std::min(bytes.size(), kLargestTransfer));
            if (!SystemCalls().WriteFile(m_handle, bytes.data(), wanted, &written, nullptr) || written == 0)
                return false;
            bytes = bytes.subspan(written);
        }
        return true;
    }

    // A device has no length to cut. An empty file is left alone: on some file systems cutting a
    // file makes its close write everything out at once, a cost for nothing.
    bool Truncate() override
    {
        LARGE_INTEGER size{};
        if (!m_onDisk || (SystemCalls().GetFileSizeEx(m_handle, &size) && size.QuadPart == 0)) return true;
        return SystemCalls().SetFilePointerEx(m_handle, LARGE_INTEGER{}, nullptr, FILE_BEGIN) &&
            SystemCalls().SetEndOfFile(m_handle);
    }

    // Needs a handle opened for deletion.
    bool DeleteOnClose(bool remove) override
    {
        FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(remove)};
        return SystemCalls().SetFileInformationByHandle(
            m_handle, FileDispositionInfo, &disposition, sizeof disposition);
    }

    bool Close() override
    {
        const BOOL closed = SystemCalls().CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    FileIdentity m_identity;
    bool m_onDisk = false;
    bool m_pipe = false;
};

// Other processes may read and write the file meanwhile, as with the C runtime's streams.
constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Every path reaches the system through SystemPath; one that does not convert names no file.
HANDLE Open(const std::optional<std::wstring>& system,
            DWORD access,
            DWORD sharing,
            DWORD disposition,
            DWORD attributes = FILE_ATTRIBUTE_NORMAL,
            SECURITY_ATTRIBUTES* security = nullptr)
{
    if (!system) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    return SystemCalls().CreateFileW(
        system->c_str(), access, sharing, security, disposition, attributes, nullptr);
}

HANDLE Open(const std::string& path,
            DWORD access,
            DWORD sharing,
            DWORD disposition,
            DWORD attributes = FILE_ATTRIBUTE_NORMAL,
            SECURITY_ATTRIBUTES* security = nullptr)
{
    return Open(SystemPath(path), access, sharing, disposition, attributes, security);
}

DWORD AttributesOf(const std::string& path)
{
    const std::optional<std::wstring> system = SystemPath(path);
    return system ? SystemCalls().GetFileAttributesW(system->c_str()) : INVALID_FILE_ATTRIBUTES;
}

void SetAttributes(const std::string& path, DWORD attributes)
{
    if (const std::optional<std::wstring> system = SystemPath(path))
        SystemCalls().SetFileAttributesW(system->c_str(), attributes);
}

// What a user sets on a file and a replaced output keeps. Read-only never reaches here: such an
// output is refused. The archive attribute is set whatever the earlier output had, as a write in
// place would set it: the content is new and wants backing up.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Where Windows keeps the mark of a file's origin: beside the file that the handle has open, by the
// path that the system resolved for it, links and all, so that nothing put at the name meanwhile is
// read instead. The name as given serves where the system tells no such path.
constexpr std::wstring_view kZoneMarkStream = L":Zone.Identifier";

std::optional<std::wstring> ZoneMarkPath(HANDLE file, const std::string& path)
{
    const std::optional<std::wstring> resolved = ResolvedPathOf(file);
    return resolved ? *resolved + std::wstring(kZoneMarkStream) : SystemPath(path, kZoneMarkStream);
}

// A mark is a few lines of text; anything larger is not one that a result could be trusted to carry.
constexpr std::size_t kLargestZoneMark = std::size_t{1} << 20;

// The access list of a file, for a new file to have from its creation, so that nobody whom the
// folder lets in but the file does not can open the new one meanwhile. Its inherited entries are
// taken again from the folder unless the file was set to inherit none. Nothing where the volume
// keeps no access lists.
class AccessList {
public:
    explicit AccessList(const std::string& path)
    {
        const HANDLE file = Open(path, READ_CONTROL, kSharing | FILE_SHARE_DELETE, OPEN_EXISTING);
        if (file == INVALID_HANDLE_VALUE) return;
        const DWORD read = SystemCalls().GetSecurityInfo(file,
                                                         SE_FILE_OBJECT,
                                                         DACL_SECURITY_INFORMATION,
                                                         nullptr,
                                                         nullptr,
                                                         &m_list,
                                                         nullptr,
                                                         &m_descriptor);
        SystemCalls().CloseHandle(file);
        if (read != ERROR_SUCCESS || m_list == nullptr) return;
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        if (!GetSecurityDescriptorControl(m_descriptor, &control, &revision)) return;
        m_protected = (control & SE_DACL_PROTECTED) != 0;
        if (!m_protected)
            SetSecurityDescriptorControl(m_descriptor, SE_DACL_AUTO_INHERIT_REQ, SE_DACL_AUTO_INHERIT_REQ);
        m_attributes = {sizeof m_attributes, m_descriptor, FALSE};
        m_read = true;
    }
    ~AccessList() { LocalFree(m_descriptor); }
    AccessList(const AccessList&) = delete;
    AccessList& operator=(const AccessList&) = delete;

    SECURITY_ATTRIBUTES* ForCreation() { return m_read ? &m_attributes : nullptr; }

    // For a file made without it: a share may refuse a descriptor at creation and take it after.
    bool SetOn(HANDLE file) const
    {
        if (!m_read) return true;
        const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION |
            (m_protected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
        return SystemCalls().SetSecurityInfo(file, SE_FILE_OBJECT, what, nullptr, nullptr, m_list, nullptr) ==
            ERROR_SUCCESS;
    }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    PACL m_list = nullptr;  // inside m_descriptor
    SECURITY_ATTRIBUTES m_attributes{};
    bool m_protected = false;
    bool m_read = false;
};

// Whether the volume that holds the file keeps streams beside its files, asked of the file itself;
// where that cannot be told, it is taken to, so that a mark is never lost for want of knowing.
bool VolumeKeepsStreams(HANDLE file)
{
    DWORD flags = 0;
    const BOOL told =
        SystemCalls().GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0);
    return !told || (flags & FILE_NAMED_STREAMS) != 0;
}

// Whether a failed open of a file's mark says that there is none: the stream is not there, or the
// volume keeps no streams at all (FAT32, exFAT, some shares), which answers in ways of its own. A
// stream that another program holds is there, whatever its volume says of itself: Wine keeps
// streams but says that it keeps none.
bool NoSuchStream(DWORD error, HANDLE file)
{
    if (error == ERROR_FILE_NOT_FOUND) return true;
    if (error == ERROR_SHARING_VIOLATION) return false;
    return !VolumeKeepsStreams(file);
}

// Why the file cannot be opened for deletion: ERROR_SHARING_VIOLATION while another program has
// it open without sharing its deletion, ERROR_ACCESS_DENIED where its access list forbids it.
DWORD DeletionRefusal(const std::string& path)
{
    const HANDLE handle = Open(path, DELETE, kSharing | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) return GetLastError();
    SystemCalls().CloseHandle(handle);
    return ERROR_SUCCESS;
}

class Win32FileAccess final : public FileAccess {
public:
    // Anything that reads, a device such as NUL among them, is an input.
    std::unique_ptr<OpenFile> OpenForReading(const std::string& path) override
    {
        auto file = std::make_unique<Win32File>();
        const HANDLE handle = Open(path, GENERIC_READ, kSharing, OPEN_EXISTING);
        if (handle == INVALID_HANDLE_VALUE) return nullptr;
        file->Adopt(handle);
        if (!file->Usable(false)) return nullptr;
        return file;
    }

    WriteOpen OpenForWriting(const std::string& path, WriteOpening how) override
    {
        auto file = std::make_unique<Win32File>();
        const HANDLE handle = OpenToWrite(path, how);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (how == WriteOpening::Alone && error == ERROR_FILE_NOT_FOUND)
                return {nullptr, WriteRefusal::Missing};
            if (how == WriteOpening::Alone && error == ERROR_SHARING_VIOLATION)
                return {nullptr, WriteRefusal::InUse};
            return {};
        }
        file->Adopt(handle);
        if (!file->Usable(true)) return {};
        return {std::move(file)};
    }

    // Encrypted at its creation, since a file in use cannot be encrypted afterwards; where the system
    // cannot encrypt it, no file is made, and the earlier output is written in place, encrypted.
    // Read access lets the file system compress the file through the handle, deletion access have
    // the file removed as it is closed.
    WriteOpen CreateNew(const std::string& path, const std::string& model) override
    {
        auto file = std::make_unique<Win32File>();
        const DWORD modelAttributes = model.empty() ? INVALID_FILE_ATTRIBUTES : AttributesOf(model);
        const bool hasModel = modelAttributes != INVALID_FILE_ATTRIBUTES;
        const bool encrypted = hasModel && (modelAttributes & FILE_ATTRIBUTE_ENCRYPTED) != 0;
        // An earlier output that may not be deleted is not replaced but written in place; its access
        // list would only keep the result beside it from being removed afterwards.
        std::optional<AccessList> accessList;
        if (hasModel && DeletionRefusal(model) != ERROR_ACCESS_DENIED) accessList.emplace(model);
        const DWORD access = GENERIC_READ | GENERIC_WRITE | DELETE;
        const DWORD attributes = encrypted ? FILE_ATTRIBUTE_ENCRYPTED : FILE_ATTRIBUTE_NORMAL;
        HANDLE handle = Open(
            path, access, kSharing, CREATE_NEW, attributes, accessList ? accessList->ForCreation() : nullptr);
        // Refused with the list, the file is made without it and given it at once: writing in place
        // is for outputs that cannot be replaced, not for folders that take no descriptor. Until it
        // has the list, nobody else may open it; where it cannot be given the list, it goes.
        if (handle == INVALID_HANDLE_VALUE && accessList && accessList->ForCreation() != nullptr &&
            GetLastError() != ERROR_FILE_EXISTS) {
            handle = Open(path, access | WRITE_DAC, 0, CREATE_NEW, attributes);
            if (handle != INVALID_HANDLE_VALUE && !accessList->SetOn(handle)) {
                file->Adopt(handle);
                file->DeleteOnClose(true);
                return {nullptr, WriteRefusal::Unprotected};
            }
        }
        if (handle == INVALID_HANDLE_VALUE)
            return {nullptr, GetLastError() == ERROR_FILE_EXISTS ? WriteRefusal::Taken : WriteRefusal::Other};
        file->Adopt(handle);
        // Made, yet of no use: it goes again.
        if (!file->Usable(true)) {
            file->DeleteOnClose(true);
            return {};
        }
        if (hasModel && (modelAttributes & FILE_ATTRIBUTE_COMPRESSED) != 0) file->Compress();
        return {std::move(file)};
    }

    void CopyAttributes(const std::string& from, const std::string& to) noexcept override
    {
        const DWORD attributes = AttributesOf(from);
        if (attributes == INVALID_FILE_ATTRIBUTES) return;
        SetAttributes(to, (attributes & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE);
    }

    void Unhide(const std::string& path) noexcept override
    {
        const DWORD attributes = AttributesOf(path);
        if (attributes == INVALID_FILE_ATTRIBUTES) return;
        const DWORD visible = attributes & ~(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        SetAttributes(path, visible != 0 ? visible : FILE_ATTRIBUTE_NORMAL);
    }

    // A mark that exists but does not open or read cannot be passed on. The file is held meanwhile,
    // sharing no deletion, so that it can be neither renamed nor replaced until its mark is read.
    ZoneMark ZoneMarkOf(const std::string& path, const FileIdentity& identity) override
    {
        Win32File file;
        const HANDLE handle = Open(path, FILE_READ_ATTRIBUTES, kSharing, OPEN_EXISTING);
        if (handle == INVALID_HANDLE_VALUE) return {ZoneMark::State::Unreadable, {}};
        file.Adopt(handle);
        if (!SameFile(file.Identity(), identity)) return {ZoneMark::State::Unreadable, {}};

        Win32File stream;
        const HANDLE streamHandle = Open(ZoneMarkPath(handle, path), GENERIC_READ, kSharing, OPEN_EXISTING);
        if (streamHandle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            return {NoSuchStream(error, handle) ? ZoneMark::State::None : ZoneMark::State::Unreadable, {}};
        }
        stream.Adopt(streamHandle);
        ZoneMark mark{ZoneMark::State::Present, {}};
        std::array<std::byte, 4096> block;
        for (;;) {
            const std::optional<std::size_t> received = stream.Read(block);
            if (!received || mark.text.size() + *received > kLargestZoneMark)
                return {ZoneMark::State::Unreadable, {}};
            if (*received == 0) return mark;
            mark.text.append(reinterpret_cast<const char*>(block.data()), *received);
        }
    }

    bool SetZoneMark(const std::string& path, const std::string& text) override
    {
        Win32File stream;
        const HANDLE handle = Open(SystemPath(path, kZoneMarkStream), GENERIC_WRITE, kSharing, CREATE_ALWAYS);
        if (handle == INVALID_HANDLE_VALUE) return false;
        stream.Adopt(handle);
        const bool written = stream.Write(std::as_bytes(std::span(text)));
        return stream.Close() && written;
    }

    // Windows refuses while another program has the file to be replaced open (error 5, or 32 if
    // it shares no deletion), or holds the moved file without sharing its deletion (32); nothing is
    // changed then. It refuses just as well (5) where either file's access list or the folder's
    // forbids its deletion, which no wait changes. Which file is refused, and why, decides what
    // can help.
    FileChange Replace(const std::string& from, const std::string& to) override
    {
        const std::optional<std::wstring> source = SystemPath(from);
        const std::optional<std::wstring> target = SystemPath(to);
        if (!source || !target) return FileChange::Failed;
        if (SystemCalls().MoveFileExW(source->c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING))
            return FileChange::Done;
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return FileChange::Failed;
        switch (DeletionRefusal(from)) {
        case ERROR_SHARING_VIOLATION: return FileChange::FileHeld;
        case ERROR_ACCESS_DENIED: return FileChange::Failed;
        default:
            return DeletionRefusal(to) == ERROR_ACCESS_DENIED ? FileChange::TargetLocked
                                                              : FileChange::TargetHeld;
        }
    }

    // Deleting through a handle whose identity was checked removes exactly that file, even if the
    // name is changed between the check and the deletion. A device has no identity that matches
    // anything, so a name that leads to one never takes the device with it.
    FileChange Remove(const std::string& path, const FileIdentity& identity) noexcept override
    {
        Win32File file;
        const HANDLE handle =
            Open(path, DELETE | FILE_READ_ATTRIBUTES, kSharing | FILE_SHARE_DELETE, OPEN_EXISTING);
        if (handle == INVALID_HANDLE_VALUE)
            return GetLastError() == ERROR_SHARING_VIOLATION ? FileChange::FileHeld : FileChange::Failed;
        try {
            file.Adopt(handle);
        } catch (const std::bad_alloc&) {
            return FileChange::Failed;
        }
        FILE_DISPOSITION_INFO disposition{TRUE};
        const bool removed = SameFile(file.Identity(), identity) &&
            SystemCalls().SetFileInformationByHandle(
                handle, FileDispositionInfo, &disposition, sizeof disposition);
        return removed ? FileChange::Done : FileChange::Failed;
    }

    void Pause(std::chrono::milliseconds span) noexcept override
    {
        SystemCalls().Sleep(static_cast<DWORD>(span.count()));
    }

    unsigned long ProcessId() const override { return GetCurrentProcessId(); }

private:
    static HANDLE OpenToWrite(const std::string& path, WriteOpening how)
    {
        switch (how) {
        case WriteOpening::Alone: return Open(path, GENERIC_WRITE, 0, OPEN_EXISTING);
        case WriteOpening::Shared: return Open(path, GENERIC_WRITE, kSharing, OPEN_ALWAYS);
        }
        return INVALID_HANDLE_VALUE;
    }
};

}  // namespace

FileAccess& SystemFileAccess()
{
    static Win32FileAccess access;
    return access;
}

}  // namespace quorvane
