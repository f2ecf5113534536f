#include <gtest/gtest.h>

#include <aclapi.h>

#include <memory>
#include <vector>

#include "case_name.h"
#include "gui_test.h"
#include "under_wine.h"

namespace quorvane::gui {
namespace {

const Bytes kInput{0x34, 0x12};
const Bytes kConverted{0x41, 0x23};

// What a replaced output keeps of its earlier file, which only Windows itself shows: Wine reports
// ARCHIVE on every file, drops NOT_CONTENT_INDEXED, and keeps no access list.
class ReplacedOutputOnWindows : public GuiTest {
protected:
    void SetUp() override
    {
        if (testing::UnderWine())
            GTEST_SKIP() << "needs Windows: Wine keeps neither these attributes nor access lists";
        WriteBytes(PathOf("in.bin"), kInput);
        WriteBytes(PathOf("inchg.bin"), {7, 7, 7});
    }

    // Converts in.bin over the earlier inchg.bin; the box must say OK.
    void Convert()
    {
        StartProgram();
        app.SetFieldText(PathOf("in.bin"));
        EXPECT_EQ(Change().text, "OK");
        EXPECT_EQ(ReadBytes(PathOf("inchg.bin")), kConverted);
        EXPECT_EQ(scratch.Temporaries(), std::vector<std::string>{});
    }
};

struct AttributeCase {
    const char* name;
    DWORD kept;
    friend void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }
};

class ReplacedOutputAttributes : public ReplacedOutputOnWindows,
                                 public ::testing::WithParamInterface<AttributeCase> {};

// The user's attributes stay exactly; archive is set, since the content is new.
TEST_P(ReplacedOutputAttributes, AreKeptWithArchiveSet)
{
    // Archive cleared beforehand, for the conversion to set it.
    const DWORD before = GetParam().kept != 0 ? GetParam().kept : FILE_ATTRIBUTE_NORMAL;
    ASSERT_TRUE(::SetFileAttributesA(PathOf("inchg.bin").c_str(), before));
    Convert();
    constexpr DWORD kSeen = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY |
        FILE_ATTRIBUTE_TEMPORARY;
    EXPECT_EQ(::GetFileAttributesA(PathOf("inchg.bin").c_str()) & kSeen,
              GetParam().kept | FILE_ATTRIBUTE_ARCHIVE);
}

INSTANTIATE_TEST_SUITE_P(Table,
                         ReplacedOutputAttributes,
                         ::testing::Values(AttributeCase{"None", 0},
                                           AttributeCase{"Hidden", FILE_ATTRIBUTE_HIDDEN},
                                           AttributeCase{"System", FILE_ATTRIBUTE_SYSTEM},
                                           AttributeCase{"NotIndexed", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED},
                                           AttributeCase{"All",
                                                         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                             FILE_ATTRIBUTE_NOT_CONTENT_INDEXED}),
                         testing::CaseName());

// The user this test runs as, whom every access list here names.
std::vector<BYTE> CurrentUserSid()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    const bool read = ::GetTokenInformation(token, TokenUser, user.data(), size, &size);
    ::CloseHandle(token);
    if (!read) return {};
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    const BYTE* first = static_cast<const BYTE*>(sid);
    return std::vector<BYTE>(first, first + ::GetLengthSid(sid));
}

// Gives the file or folder an access list of its own, which inherits nothing: the user alone may do
// what rights allow, the same for whatever is made inside.
bool ProtectWith(const std::string& path, DWORD rights)
{
    std::vector<BYTE> sid = CurrentUserSid();
    EXPLICIT_ACCESS_W access{};
    access.grfAccessPermissions = rights;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid.data());
    PACL list = nullptr;
    if (sid.empty() || ::SetEntriesInAclW(1, &access, nullptr, &list) != ERROR_SUCCESS) return false;
    const std::wstring widePath = Wide(path);
    const DWORD result =
        ::SetNamedSecurityInfoW(const_cast<LPWSTR>(widePath.c_str()),
                                SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr,
                                nullptr,
                                list,
                                nullptr);
    ::LocalFree(list);
    return result == ERROR_SUCCESS;
}

struct AccessList {
    bool isProtected = false;
    std::size_t entries = 0;
    std::size_t inheritedEntries = 0;
};

std::optional<AccessList> AccessListOf(const std::string& path)
{
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring widePath = Wide(path);
    if (::GetNamedSecurityInfoW(widePath.c_str(),
                                SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION,
                                nullptr,
                                nullptr,
                                &list,
                                nullptr,
                                &descriptor) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    AccessList read;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    read.isProtected = (control & SE_DACL_PROTECTED) != 0;
    for (DWORD i = 0; list != nullptr && i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(list, i, &entry)) continue;
        ++read.entries;
        if ((static_cast<ACE_HEADER*>(entry)->AceFlags & INHERITED_ACE) != 0) ++read.inheritedEntries;
    }
    ::LocalFree(descriptor);
    return read;
}

TEST_F(ReplacedOutputOnWindows, ProtectedAccessListStaysProtected)
{
    ASSERT_TRUE(ProtectWith(PathOf("inchg.bin"), FILE_ALL_ACCESS));
    Convert();
    const std::optional<AccessList> list = AccessListOf(PathOf("inchg.bin"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isProtected);
    EXPECT_EQ(list->entries, 1u);
    EXPECT_EQ(list->inheritedEntries, 0u);
}

TEST_F(ReplacedOutputOnWindows, InheritedAccessListStaysInherited)
{
    const std::optional<AccessList> before = AccessListOf(PathOf("inchg.bin"));
    ASSERT_TRUE(before);
    ASSERT_FALSE(before->isProtected);
    ASSERT_GT(before->inheritedEntries, 0u);
    Convert();
    const std::optional<AccessList> list = AccessListOf(PathOf("inchg.bin"));
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->isProtected);
    EXPECT_GT(list->inheritedEntries, 0u);
}

// A user who may change the earlier output but not delete it, in a folder that gives no right to
// delete what is in it: the result is written into it in place, and no temporary stays behind.
class UndeletableOutput : public ReplacedOutputOnWindows {
protected:
    void TearDown() override
    {
        // Deletable again, for the scratch folder to go.
        ProtectWith(Directory(), FILE_ALL_ACCESS);
        ProtectWith(PathOf("inchg.bin"), FILE_ALL_ACCESS);
    }
};

TEST_F(UndeletableOutput, IsWrittenInPlaceWithoutTemporary)
{
    ASSERT_TRUE(ProtectWith(Directory(), FILE_ALL_ACCESS & ~FILE_DELETE_CHILD));
    ASSERT_TRUE(ProtectWith(PathOf("inchg.bin"), FILE_ALL_ACCESS & ~DELETE));
    ASSERT_FALSE(::DeleteFileA(PathOf("inchg.bin").c_str())) << "the earlier output could be deleted";
    Convert();
}

}  // namespace
}  // namespace quorvane::gui
