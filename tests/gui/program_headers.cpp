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

struct Directories {
    IMAGE_DATA_DIRECTORY imports;
    IMAGE_DATA_DIRECTORY resources;
};

// The fields that PE32 and PE32+ both have, at the places each of them keeps them.
template <class OptionalHeader>
Directories ReadOptionalHeader(ResourceReader& reader, ProgramHeaders& headers)
{
    const auto optional = reader.Read<OptionalHeader>();
    headers.subsystem = optional.Subsystem;
    headers.dllCharacteristics = optional.DllCharacteristics;
    headers.osVersion = {optional.MajorOperatingSystemVersion, optional.MinorOperatingSystemVersion};
    headers.subsystemVersion = {optional.MajorSubsystemVersion, optional.MinorSubsystemVersion};
    return {optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT],
            optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE]};
}

// The resource tree has three levels: types, names, languages. Offsets count from the tree's start.
constexpr int kResourceLevels = 3;

void ReadResourceTimeStamps(
    ResourceReader& reader, std::size_t tree, DWORD directory, int level, std::vector<DWORD>& timeStamps)
{
    reader.Seek(tree + directory);
    const auto table = reader.Read<IMAGE_RESOURCE_DIRECTORY>();
    timeStamps.push_back(table.TimeDateStamp);
    const std::size_t entries = std::size_t{table.NumberOfNamedEntries} + table.NumberOfIdEntries;
    for (std::size_t i = 0; i < entries && !reader.Overran(); ++i) {
        reader.Seek(tree + directory + sizeof table + i * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY));
        const auto entry = reader.Read<IMAGE_RESOURCE_DIRECTORY_ENTRY>();
        if ((entry.OffsetToData & IMAGE_RESOURCE_DATA_IS_DIRECTORY) != 0 && level + 1 < kResourceLevels) {
            ReadResourceTimeStamps(
                reader, tree, entry.OffsetToData & ~IMAGE_RESOURCE_DATA_IS_DIRECTORY, level + 1, timeStamps);
        }
    }
}

}  // namespace

std::optional<ProgramHeaders> ReadProgramHeaders(const std::wstring& path)
{
    const std::optional<Bytes> bytes = ReadBytes(path);
    if (!bytes) return std::nullopt;
    ResourceReader reader(std::as_bytes(std::span(*bytes)));
    reader.Seek(kPeOffsetField);
    reader.Seek(reader.Read<DWORD>());
    if (reader.Read<DWORD>() != kPeSignature) return std::nullopt;
    const auto file = reader.Read<IMAGE_FILE_HEADER>();
    const std::size_t optionalStart = reader.Offset();

    ProgramHeaders headers{};
    headers.machine = file.Machine;
    headers.magic = reader.Read<WORD>();
    headers.timeStamps.push_back(file.TimeDateStamp);
    reader.Seek(optionalStart);
    Directories directories{};
    switch (headers.magic) {
    case IMAGE_NT_OPTIONAL_HDR32_MAGIC:
        directories = ReadOptionalHeader<IMAGE_OPTIONAL_HEADER32>(reader, headers);
        break;
    case IMAGE_NT_OPTIONAL_HDR64_MAGIC:
        directories = ReadOptionalHeader<IMAGE_OPTIONAL_HEADER64>(reader, headers);
        break;
    default: return std::nullopt;
    }

    reader.Seek(optionalStart + file.SizeOfOptionalHeader);
    std::vector<IMAGE_SECTION_HEADER> sections;
    for (WORD i = 0; i < file.NumberOfSections; ++i) {
        const auto section = reader.Read<IMAGE_SECTION_HEADER>();
        const auto* name = reinterpret_cast<const char*>(section.Name);
        // Eight characters, ended by a zero only when shorter.
        const char* nameEnd = std::find(name, name + IMAGE_SIZEOF_SHORT_NAME, '\0');
        headers.sections.push_back({{name, nameEnd}, section.Characteristics});
        sections.push_back(section);
    }

    if (const std::size_t tree = FileOffsetOf(directories.resources.VirtualAddress, sections); tree != 0) {
        ReadResourceTimeStamps(reader, tree, 0, 0, headers.timeStamps);
    }

    // One descriptor per DLL, ended by an empty one.
    for (std::size_t next = FileOffsetOf(directories.imports.VirtualAddress, sections);
         next != 0 && !reader.Overran();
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
