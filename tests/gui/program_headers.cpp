#include "program_headers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "file_bytes.h"
#include "resource_reader.h"

namespace quorvane::gui {
namespace {

constexpr std::size_t kPeOffsetField = 0x3C;
constexpr DWORD kPeSignature = 0x00004550;  // "PE\0\0"

// Where the byte at a relative virtual address lies in the file; 0 when no section holds it.
std::size_t FileOffsetOf(DWORD rva, const std::vector<IMAGE_SECTION_HEADER>& sections)
{
    for (const IMAGE_SECTION_HEADER& section : sections) {
        const DWORD size = std::max(section.Misc.VirtualSize, section.SizeOfRawData);
        if (rva >= section.VirtualAddress && rva - section.VirtualAddress < size) {
            return rva - section.VirtualAddress + section.PointerToRawData;
        }
    }
    return 0;
}

std::string ReadAnsiString(ResourceReader& reader)
{
    std::string text;
    for (char c = reader.Read<char>(); c != '\0' && !reader.Overran(); c = reader.Read<char>()) text += c;
    return text;
}

// The fields that PE32 and PE32+ both have, at the places each of them keeps them.
template <class OptionalHeader>
IMAGE_DATA_DIRECTORY ReadOptionalHeader(ResourceReader& reader, ProgramHeaders& headers)
{
    const auto optional = reader.Read<OptionalHeader>();
    headers.subsystem = optional.Subsystem;
    return optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
}

}  // namespace

std::optional<ProgramHeaders> ReadProgramHeaders(const std::string& path)
{
    const std::optional<Bytes> bytes = ReadBytes(path);
    if (!bytes) return std::nullopt;
    ResourceReader reader(std::as_bytes(std::span(*bytes)));
    reader.Seek(kPeOffsetField);
    reader.Seek(reader.Read<DWORD>());
    if (reader.Read<DWORD>() != kPeSignature) return std::nullopt;
    const auto file = reader.Read<IMAGE_FILE_HEADER>();
    const std::size_t optionalStart = reader.Offset();

    ProgramHeaders headers{file.Machine, reader.Read<WORD>(), 0, {}};
    reader.Seek(optionalStart);
    IMAGE_DATA_DIRECTORY imports{};
    switch (headers.magic) {
    case IMAGE_NT_OPTIONAL_HDR32_MAGIC:
        imports = ReadOptionalHeader<IMAGE_OPTIONAL_HEADER32>(reader, headers);
        break;
    case IMAGE_NT_OPTIONAL_HDR64_MAGIC:
        imports = ReadOptionalHeader<IMAGE_OPTIONAL_HEADER64>(reader, headers);
        break;
    default: return std::nullopt;
    }

    reader.Seek(optionalStart + file.SizeOfOptionalHeader);
    std::vector<IMAGE_SECTION_HEADER> sections;
    for (WORD i = 0; i < file.NumberOfSections; ++i) sections.push_back(reader.Read<IMAGE_SECTION_HEADER>());

    // One descriptor per DLL, ended by an empty one.
    for (std::size_t next = FileOffsetOf(imports.VirtualAddress, sections); next != 0 && !reader.Overran();
         next += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        reader.Seek(next);
        const auto descriptor = reader.Read<IMAGE_IMPORT_DESCRIPTOR>();
        if (descriptor.Name == 0) break;
        const std::size_t name = FileOffsetOf(descriptor.Name, sections);
        if (name == 0) return std::nullopt;
        reader.Seek(name);
        headers.importedDlls.push_back(ReadAnsiString(reader));
    }
    if (reader.Overran()) return std::nullopt;
    return headers;
}

}  // namespace quorvane::gui
