#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "case_name.h"
#include "program_image.h"
#include "xml_elements.h"

namespace quorvane::gui {
namespace {

const std::wstring kAssemblyV1 = L"urn:schemas-microsoft-com:asm.v1";
const std::wstring kAssemblyV3 = L"urn:schemas-microsoft-com:asm.v3";
const std::wstring kCompatibility = L"urn:schemas-microsoft-com:compatibility.v1";
const std::wstring kSettings2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
const std::wstring kSettings2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";
const std::wstring kSettings2019 = L"http://schemas.microsoft.com/SMI/2019/WindowsSettings";

// Windows reads the manifest when it starts the program; one that is not well-formed XML stops it
// from starting at all. Wine shows only the code page setting at work, so each setting is read
// back from the file as the system would parse it.
class ProgramManifest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(image.Loaded());
        const auto manifest = image.Resource(RT_MANIFEST, MAKEINTRESOURCEA(1), kNeutral);
        ASSERT_FALSE(manifest.empty());
        const auto parsed = XmlElementsOf(manifest);
        ASSERT_TRUE(parsed) << "the manifest is not well-formed";
        elements = *parsed;
    }

    std::vector<XmlElement> Named(const std::wstring& namespaceUri, const std::wstring& name) const
    {
        std::vector<XmlElement> found;
        std::copy_if(elements.begin(), elements.end(), std::back_inserter(found), [&](const XmlElement& e) {
            return e.namespaceUri == namespaceUri && e.name == name;
        });
        return found;
    }

    ProgramImage image;
    std::vector<XmlElement> elements;
};

TEST_F(ProgramManifest, IsAnAssemblyManifestOfVersionOne)
{
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0].namespaceUri, kAssemblyV1);
    EXPECT_EQ(elements[0].name, L"assembly");
    EXPECT_EQ(elements[0].attributes[L"manifestVersion"], L"1.0");
}

// Without a level a 32-bit program's writes where the user may not write would be put in a
// per-user folder instead, and reported as done.
TEST_F(ProgramManifest, RunsAsInvokerWithoutUiAccess)
{
    const std::vector<XmlElement> levels = Named(kAssemblyV3, L"requestedExecutionLevel");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].attributes.at(L"level"), L"asInvoker");
    EXPECT_EQ(levels[0].attributes.count(L"uiAccess"), 0u);
}

TEST_F(ProgramManifest, SupportsWindows7To11)
{
    std::set<std::wstring> ids;
    for (const XmlElement& os : Named(kCompatibility, L"supportedOS")) ids.insert(os.attributes.at(L"Id"));
    EXPECT_EQ(ids,
              (std::set<std::wstring>{
                  L"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
                  L"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
                  L"{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
                  L"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
              }));
}

// The dialog keeps its classic look: no Common Controls 6, nor any other assembly, is asked for.
TEST_F(ProgramManifest, DependsOnNoAssembly)
{
    EXPECT_TRUE(Named(kAssemblyV1, L"dependency").empty());
    EXPECT_TRUE(Named(kAssemblyV1, L"dependentAssembly").empty());
}

struct SettingCase {
    const char* name;
    std::wstring namespaceUri;
    std::wstring element;
    std::wstring value;
    friend void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }
};

class ProgramManifestSetting : public ProgramManifest, public ::testing::WithParamInterface<SettingCase> {};

// Each setting counts only in its own namespace, inside the application's windowsSettings.
TEST_P(ProgramManifestSetting, IsSetOnce)
{
    const std::vector<XmlElement> settings = Named(GetParam().namespaceUri, GetParam().element);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].text, GetParam().value);
    EXPECT_EQ(Named(kAssemblyV3, L"windowsSettings").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    ProgramManifestSetting,
    ::testing::Values(
        SettingCase{"DpiAwareUpToWindows10_1607", kSettings2005, L"dpiAware", L"true"},
        // Windows 10 1607 takes System, the first value it knows.
        SettingCase{"PerMonitorV2LaterSystemOn1607", kSettings2016, L"dpiAwareness", L"PerMonitorV2, System"},
        SettingCase{"LongPaths", kSettings2016, L"longPathAware", L"true"},
        SettingCase{"Utf8CodePage", kSettings2019, L"activeCodePage", L"UTF-8"}),
    testing::CaseName());

}  // namespace
}  // namespace quorvane::gui
