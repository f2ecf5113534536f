/*
 * Drives the program's dialog through GuiTest. One test converts a real file and checks every part
 * of the answering message box, the new file beside the input, and that the input, the field and
 * the program are left as they were. A parameterized test starts renamed copies of the built
 * program and checks the box caption taken from each copy's file name.
 */
#include <gtest/gtest.h>

#include "case_name.h"
#include "gui_test.h"

namespace quorvane::gui {
namespace {

using ChangeButton = GuiTest;

TEST_F(ChangeButton, WritesRotatedCopyBesideInputAndSaysOk)
{
    // The fifth byte has no partner to pair with, and the expected output has only four bytes.
    const Bytes input{0xCD, 0xAB, 0x34, 0x12, 0xFF};
    WriteBytes(PathOf("data.bin"), input);
    StartProgram();
    app.SetFieldText(PathOf("data.bin"));

    const MessageBoxView box = Change();
    EXPECT_EQ(box.text, "OK");
    EXPECT_EQ(box.caption, "quorvane");
    EXPECT_EQ(box.owner, app.Dialog());
    EXPECT_EQ(box.icon, BoxIcon::Exclamation);
    EXPECT_EQ(box.buttonIds, std::vector<int>{IDOK});
    // The output name is the input's stem, then "chg", then its extension. Each little-endian
    // 16-bit word is rotated left by 4 bits: 0xABCD becomes 0xBCDA, giving DA BC, and 0x1234
    // becomes 0x2341, giving 41 23.
    EXPECT_EQ(ReadBytes(PathOf("datachg.bin")), (Bytes{0xDA, 0xBC, 0x41, 0x23}));
    EXPECT_EQ(ReadBytes(PathOf("data.bin")), input);

    ASSERT_TRUE(app.DismissMessageBox(box));
    EXPECT_TRUE(app.IsRunning());
    EXPECT_EQ(app.FieldText(), PathOf("data.bin"));
}

// The message box is captioned with the executable's own name, whatever the copy is called; the
// dialog keeps its caption.
struct CopyCase {
    const char* name;
    const char* fileName;
    const char* caption;
    friend void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }
};

class MessageCaption : public GuiTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(MessageCaption, IsExecutableNameWithoutExtension)
{
    StartOptions options;
    options.program = Wide(PathOf(GetParam().fileName));
    // TRUE makes the copy fail if the target already exists, so this needs the fresh scratch
    // directory.
    ASSERT_TRUE(::CopyFileW(BuiltProgramPath().c_str(), options.program.c_str(), TRUE));
    StartProgram(options);

    // The field is left empty, so "Change" is refused with "File open error.", and that box still
    // carries the caption under test.
    const MessageBoxView box = Change();
    EXPECT_EQ(box.caption, GetParam().caption);
    EXPECT_EQ(box.text, "File open error.");
    EXPECT_EQ(TextOf(app.Dialog()), "quorvane");
}

INSTANTIATE_TEST_SUITE_P(Table,
                         MessageCaption,
                         ::testing::Values(CopyCase{"Renamed", "Tool.exe", "Tool"},
                                           CopyCase{"DotInName", "a.b.exe", "a.b"}),
                         testing::CaseName{});

}  // namespace
}  // namespace quorvane::gui
