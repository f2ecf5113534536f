#include <gtest/gtest.h>

#include <algorithm>

#include "gui_test.h"
#include "linux_side.h"
#include "long_path.h"
#include "under_wine.h"

namespace quorvane::gui {
namespace {

// Under the UTF-8 code page, which the program asks for, a Chinese character takes three bytes: a
// buffer of 260 bytes holds no more than 86 of them. The program reads its own path in Unicode,
// whole, for the message box's caption.
using LongChineseProgramPath = GuiTest;

TEST_F(LongChineseProgramPath, CaptionIsTheWholeName)
{
    // As many characters as a program's path may have, up to 200, in a folder and the name.
    const std::size_t room = MAX_PATH - 1 - PathOf(L"\\.exe").size();
    const std::size_t characters = std::min<std::size_t>(200, room);
    ASSERT_GT(characters * 3, std::size_t{MAX_PATH}) << "the scratch folder leaves too little room";
    const std::wstring folder = PathOf(std::wstring(characters / 2, L'\u6570'));
    const std::wstring name(characters - characters / 2, L'\u636E');
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    StartOptions options;
    options.program = folder + L'\\' + name + L".exe";
    ASSERT_TRUE(::CopyFileW(BuiltProgramPath().c_str(), options.program.c_str(), TRUE));
    StartProgram(options);

    const MessageBoxView box = Change();
    EXPECT_EQ(WideTextOf(box.window), name);
    EXPECT_EQ(box.text, "File open error.");
}

// The program's own path is read into a buffer that grows until the path fits: one of exactly the
// first buffer's size, one just past it and one past the next are read whole all the same.
class LongProgramPath : public GuiTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LongProgramPath, CaptionIsTheWholeName)
{
    const std::size_t length = GetParam();
    const testing::DeepFolder deep(PathOf(std::string()), length - 200);
    const std::string name(length - deep.Path().size() - 4, 'q');
    StartOptions options;
    options.program = Wide(deep.Path() + name + ".exe");
    ASSERT_EQ(options.program.size(), length);
    ASSERT_TRUE(::CopyFileW(
        BuiltProgramPath().c_str(), testing::Extended(deep.Path() + name + ".exe").c_str(), TRUE));
    // Wine's CreateProcessW refuses such a path, as Windows' may; Wine's loader does not.
    if (!app.Start(options) && app.StartError() != ERROR_SUCCESS) {
        const DWORD refused = app.StartError();
        const LinuxStart start = StartWithWineFromLinux(deep.Path() + name + ".exe");
        if (start.linuxSideMissing) {
            GTEST_SKIP() << "CreateProcessW starts no program from a path this long (error " << refused
                         << "), and " << start.failure;
        }
        ASSERT_EQ(start.failure, "");
        ASSERT_TRUE(app.Adopt(Wide(name + ".exe")))
            << "no dialog from the program started with Wine's loader";
    }
    ASSERT_NE(app.Dialog(), nullptr) << "no dialog, the program's exit code: " << app.ExitCode().value_or(0);

    const MessageBoxView box = Change();
    EXPECT_EQ(WideTextOf(box.window), Wide(name));
    // Its file goes with the folder, which a running program would keep.
    app.Kill();
}

INSTANTIATE_TEST_SUITE_P(Characters, LongProgramPath, ::testing::Values(260, 261, 520));

}  // namespace
}  // namespace quorvane::gui
