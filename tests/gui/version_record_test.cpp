/*
 * Checks the program's version record in two ways. VerQueryValueA, run over the copy that
 * GetFileVersionInfoW returns, reads the fixed part and the translation. A hand walk of the raw
 * RT_VERSION resource with ResourceReader reads the string table exactly as stored. Some expected
 * strings are taken from the resource script copied beside the test program, so the test follows
 * that script.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "built_program.h"
#include "file_bytes.h"
#include "program_image.h"
#include "resource_reader.h"

namespace quorvane::gui {
namespace {

using Strings = std::map<std::wstring, std::wstring>;

// One node of the version record: its key, its text value if it has one, and where its children are.
struct VersionNode {
    std::wstring key;
    std::wstring text;
    std::size_t childrenStart;
    std::size_t end;
};

// Each node is laid out as its total length, value length and type, then its key, padding to 4
// bytes, its value, and padding again; the children follow up to start + length.
VersionNode ReadNode(ResourceReader& reader)
{
    const std::size_t start = reader.Offset();
    const auto length = reader.Read<std::uint16_t>();
    const auto valueLength = reader.Read<std::uint16_t>();
    const auto type = reader.Read<std::uint16_t>();
    VersionNode node{reader.ReadString(), {}, 0, start + length};
    reader.AlignTo(4);
    const std::size_t valueStart = reader.Offset();
    if (type == 1 && valueLength > 0) node.text = reader.ReadString();
    // A text value (type 1) counts UTF-16 units, so a value length of 5 spans 10 bytes, while a
    // binary value counts bytes directly.
    reader.Seek(valueStart + (type == 1 ? 2u * valueLength : valueLength));
    reader.AlignTo(4);
    node.childrenStart = reader.Offset();
    return node;
}

// The children of a node, by key.
std::map<std::wstring, VersionNode> ChildrenOf(std::span<const std::byte> record, const VersionNode& parent)
{
    std::map<std::wstring, VersionNode> children;
    ResourceReader reader(record);
    reader.Seek(parent.childrenStart);
    // Siblings are read until the parent's end; each next one starts at the previous child's end,
    // rounded up to a 4-byte boundary.
    while (reader.Offset() < parent.end && !reader.Overran()) {
        const std::size_t start = reader.Offset();
        const VersionNode child = ReadNode(reader);
        // A length of 0 puts a child's end at its own start, and without this check the loop would
        // never advance.
        if (child.end <= start) break;  // a broken length
        // If a key appears twice, emplace keeps the first child and ignores the later one.
        children.emplace(child.key, child);
        reader.Seek(child.end);
        reader.AlignTo(4);
    }
    return children;
}

// Every value of one string table, exactly as stored.
Strings StringTable(std::span<const std::byte> record, const std::wstring& language)
{
    // The path runs from the root to StringFileInfo, then to the table named by a language and
    // code page such as "080404B0", then to its strings. A missing level gives an empty map, which
    // then fails the comparison.
    ResourceReader reader(record);
    const VersionNode root = ReadNode(reader);
    const auto fileInfo = ChildrenOf(record, root);
    const auto stringFileInfo = fileInfo.find(L"StringFileInfo");
    if (stringFileInfo == fileInfo.end()) return {};
    const auto tables = ChildrenOf(record, stringFileInfo->second);
    const auto table = tables.find(language);
    if (table == tables.end()) return {};
    Strings strings;
    for (const auto& [key, value] : ChildrenOf(record, table->second)) strings.emplace(key, value.text);
    return strings;
}

std::wstring WideFromUtf8(const std::string& text)
{
    // One UTF-16 unit per input byte is always enough, because a UTF-8 sequence of n bytes yields
    // at most n units. On failure, and for empty input, the size is 0 and the result is empty.
    std::wstring wide(text.size(), L'\0');
    const int size = ::MultiByteToWideChar(
        CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(size));
    return wide;
}

// The resource script's own text for a value, which the build must carry over unchanged. The build
// and the test bundle put a copy of the script beside this test program.
std::wstring ScriptValue(const std::string& key)
{
    // A missing script gives an empty stream, so nothing matches and the failure below is
    // reported.
    const std::optional<Bytes> bytes = ReadBytes(BesideThisProgram(L"quorvane.rc"));
    std::istringstream script(bytes ? std::string(bytes->begin(), bytes->end()) : std::string());
    // The capture is the text between the quotes of the second string on the first line that names
    // the key.
    const std::regex value("VALUE \"" + key + "\", \"([^\"]*)\"");
    std::smatch match;
    for (std::string line; std::getline(script, line);) {
        if (std::regex_search(line, match, value)) return WideFromUtf8(match[1]);
    }
    // The failure is recorded without stopping the test, and the empty value returned makes the
    // later comparison fail as well.
    ADD_FAILURE() << "no value " << key << " in the resource script";
    return {};
}

class VersionRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::wstring path = BuiltProgramPath();
        // A size of 0, returned when the program has no version record or cannot be read, leaves
        // the buffer empty and stops the test here.
        info.resize(::GetFileVersionInfoSizeW(path.c_str(), nullptr));
        ASSERT_FALSE(info.empty());
        ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    }

    template <class Value> const Value* Query(const char* subBlock)
    {
        void* value = nullptr;
        UINT size = 0;
        // The size check rejects a block shorter than the type being read. The returned pointer
        // points into info and is valid only as long as info is.
        if (!::VerQueryValueA(info.data(), subBlock, &value, &size) || size < sizeof(Value)) return nullptr;
        return static_cast<const Value*>(value);
    }

    std::vector<char> info;
};

TEST_F(VersionRecord, FixedPartIsVersion1001OfAWindowsApplication)
{
    const auto* fixed = Query<VS_FIXEDFILEINFO>("\\");
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
}

TEST_F(VersionRecord, TranslationIsChinesePrcUnicode)
{
    const auto* translation = Query<std::uint16_t[2]>("\\VarFileInfo\\Translation");
    ASSERT_NE(translation, nullptr);
    // Language 0x0804 and code page 0x04B0 (1200, UTF-16) together form the table name "080404B0"
    // that the string-table test looks up.
    EXPECT_EQ((*translation)[0], 0x0804);
    EXPECT_EQ((*translation)[1], 0x04B0);
}

TEST_F(VersionRecord, StringTableHoldsExactlyTheProgramsValues)
{
    ProgramImage image;
    ASSERT_TRUE(image.Loaded());
    const std::span<const std::byte> record = image.Resource(RT_VERSION, MAKEINTRESOURCEA(VS_VERSION_INFO));
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(StringTable(record, L"080404B0"),
              (Strings{{L"CompanyName", L""},
                       {L"FileDescription", ScriptValue("FileDescription")},
                       {L"FileVersion", L"1, 0, 0, 1"},
                       {L"InternalName", L"quorvane"},
                       {L"LegalTrademarks", L""},
                       {L"OriginalFilename", L"quorvane.EXE"},
                       {L"ProductName", ScriptValue("ProductName")},
                       {L"ProductVersion", L"1, 0, 0, 1"}}));
}

}  // namespace
}  // namespace quorvane::gui
