#include <gtest/gtest.h>

#include "case_name.h"
#include "gui_test.h"
#include "under_wine.h"

#include <commctrl.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

namespace quorvane::gui {
namespace {

// Large enough that the conversion takes seconds under Wine, yet free to make: the file is sparse.
constexpr std::uintmax_t kInputSize = std::uintmax_t{2} << 30;
constexpr std::chrono::milliseconds kFastPoll{20};

// Another program asking the dialog whether it answers, as Windows does before it calls a window
// "Not Responding": a message every 100 ms, each given up after 500 ms.
class AnswerProbe {
public:
    explicit AnswerProbe(HWND window)
        : m_thread([this, window] {
              while (!m_stop) {
                  const auto sent = std::chrono::steady_clock::now();
                  DWORD_PTR result = 0;
                  if (!::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 500, &result))
                      ++unanswered;
                  const auto waited = std::chrono::steady_clock::now() - sent;
                  longest =
                      std::max(longest.load(), std::chrono::duration_cast<std::chrono::milliseconds>(waited));
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
          })
    {
    }
    ~AnswerProbe()
    {
        m_stop = true;
        m_thread.join();
    }
    AnswerProbe(const AnswerProbe&) = delete;
    AnswerProbe& operator=(const AnswerProbe&) = delete;

    std::atomic<int> unanswered = 0;
    std::atomic<std::chrono::milliseconds> longest{};

private:
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// Files dropped on the dialog as Explorer drops them: their paths in Unicode, one after the other.
// Windows copies a drop's memory into the program that it is posted to; Wine does not, so there it
// is written into that program's memory, where the drop's functions take it as fixed memory.
void DropFiles(const QuorvaneProcess& app, const std::vector<std::wstring>& paths)
{
    std::wstring list;
    for (const std::wstring& path : paths) list += path + L'\0';
    list += L'\0';
    std::vector<std::byte> drop(sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::memcpy(drop.data(), &header, sizeof header);
    std::memcpy(drop.data() + sizeof header, list.data(), list.size() * sizeof(wchar_t));

    void* memory = nullptr;
    if (testing::UnderWine()) {
        const HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, app.ProcessId());
        ASSERT_NE(process, nullptr);
        memory = ::VirtualAllocEx(process, nullptr, drop.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        const bool written =
            memory && ::WriteProcessMemory(process, memory, drop.data(), drop.size(), nullptr);
        ::CloseHandle(process);
        ASSERT_TRUE(written);
    } else {
        memory = ::GlobalAlloc(GMEM_MOVEABLE, drop.size());
        ASSERT_NE(memory, nullptr);
        std::memcpy(::GlobalLock(memory), drop.data(), drop.size());
        ::GlobalUnlock(memory);
    }
    ::PostMessageW(app.Dialog(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

HWND ProgressBarOf(HWND dialog)
{
    for (HWND child : ChildrenOf(dialog)) {
        if (ClassOf(child) == PROGRESS_CLASSA && ::IsWindowVisible(child)) return child;
    }
    return nullptr;
}

RECT ScreenRectOf(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

bool Overlap(const RECT& a, const RECT& b)
{
    RECT both{};
    return ::IntersectRect(&both, &a, &b) != FALSE;
}

constexpr int kInputControls[] = {kFileNameId, kBrowseId, kChangeId, IDOK};

bool InputEnabled(const QuorvaneProcess& app)
{
    for (const int id : kInputControls) {
        if (!::IsWindowEnabled(app.Control(id))) return false;
    }
    return true;
}

bool InputDisabled(const QuorvaneProcess& app)
{
    for (const int id : kInputControls) {
        if (::IsWindowEnabled(app.Control(id))) return false;
    }
    return ::IsWindowEnabled(app.Control(IDCANCEL)) != FALSE;
}

using LongConversion = GuiTest;

// The dialog answers all along, shows the progress in its free space once the conversion has taken
// a while, takes no input but a stop meanwhile (Enter, a drop), and is as before when the box comes.
TEST_F(LongConversion, AnswersShowsProgressAndTakesNoInput)
{
    ASSERT_TRUE(MakeSparseFile(PathOf("big.bin"), kInputSize));
    WriteBytes(PathOf("other.bin"), {1, 2});
    StartProgram();
    app.SetFieldText(PathOf("big.bin"));

    // As the shell tells a window once its taskbar button is there, which Wine's does not: the
    // program then hands its progress to the taskbar too, which Wine cannot show.
    ::PostMessageW(app.Dialog(), ::RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
    const AnswerProbe probe(app.Dialog());
    app.Click(kChangeId);
    std::vector<int> positions;
    RECT barPlace{};
    bool disabledWhileShown = true;
    bool pressedEnter = false;
    std::optional<MessageBoxView> box;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!box && std::chrono::steady_clock::now() < deadline) {
        // The input's state is read first: a bar still there afterwards shows that it was read
        // while the conversion ran, since the bar goes before the input comes back.
        const bool disabled = InputDisabled(app);
        // The bar may go between finding it and asking it: a window that is gone answers nothing,
        // and gives no sample.
        RECT place{};
        DWORD_PTR position = 0;
        const HWND bar = ProgressBarOf(app.Dialog());
        if (bar != nullptr && ::GetWindowRect(bar, &place) &&
            ::SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 1000, &position)) {
            disabledWhileShown = disabledWhileShown && disabled;
            barPlace = place;
            if (positions.empty() || positions.back() != static_cast<int>(position)) {
                positions.push_back(static_cast<int>(position));
            }
            if (!pressedEnter) {
                app.PressKey(VK_RETURN);
                DropFiles(app, {PathOf(L"other.bin")});
                pressedEnter = true;
            }
        }
        for (HWND window : TopLevelWindowsOf(app.ProcessId())) {
            if (IsMessageBox(window)) box = ReadMessageBox(window);
        }
        std::this_thread::sleep_for(kFastPoll);
    }
    ASSERT_TRUE(box) << "the conversion did not end";
    // Read at once: nothing of the conversion may be left when the box is there.
    EXPECT_EQ(ProgressBarOf(app.Dialog()), nullptr) << "the bar is still there";
    EXPECT_TRUE(InputEnabled(app));
    EXPECT_EQ(box->text, "OK");

    EXPECT_EQ(probe.unanswered, 0);
    std::cout << "longest wait for an answer: " << probe.longest.load().count() << " ms\n";
    std::cout << "progress seen:";
    for (const int position : positions) std::cout << ' ' << position;
    std::cout << '\n';

    ASSERT_GE(positions.size(), 2u) << "no growing bar seen";
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_TRUE(disabledWhileShown) << "input was open during the conversion";
    EXPECT_TRUE(pressedEnter);
    // The free space: right of "Change", below the field, over no control, inside the dialog.
    EXPECT_GE(barPlace.left, ScreenRectOf(app.Control(kChangeId)).right);
    EXPECT_GE(barPlace.top, ScreenRectOf(app.Control(kFileNameId)).bottom);
    for (HWND control : ChildrenOf(app.Dialog())) {
        EXPECT_FALSE(Overlap(barPlace, ScreenRectOf(control))) << ClassOf(control) << ' ' << TextOf(control);
    }
    RECT client{};
    ::GetClientRect(app.Dialog(), &client);
    ::MapWindowPoints(app.Dialog(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    RECT inside{};
    ::IntersectRect(&inside, &barPlace, &client);
    EXPECT_TRUE(::EqualRect(&inside, &barPlace)) << "the bar is not inside the dialog";

    ASSERT_TRUE(app.DismissMessageBox(*box));
    EXPECT_EQ(app.FieldText(), PathOf("big.bin")) << "a drop during the conversion was taken";
    // Where the click put it.
    EXPECT_EQ(WaitFor([&] { return app.FocusedControlId(); }), kChangeId) << "the focus is not where it was";
    EXPECT_EQ(std::filesystem::file_size(PathOf("bigchg.bin")), kInputSize);
}

// However the dialog is closed during a conversion, the conversion stops, its temporary goes, and
// the output's name holds what it held; then the program ends.
struct ClosingCase {
    const char* name;
    void (*close)(const QuorvaneProcess& app);
    bool earlierOutput;
    friend void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }
};

class ClosedWhileConverting : public GuiTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosedWhileConverting, StopsAndLosesNothing)
{
    const ClosingCase& c = GetParam();
    if (!testing::UnderWine()) GTEST_SKIP() << testing::kTemporaryUnseenOnWindows;
    ASSERT_TRUE(ConvertUntilTheTemporaryHolds(kInputSize, c.earlierOutput, 1u << 20))
        << "the conversion never got under way";

    const auto closed = std::chrono::steady_clock::now();
    c.close(app);
    EXPECT_EQ(app.WaitForExit(std::chrono::seconds(5)), 0u) << "the program did not end within 5 s";
    const auto ended = std::chrono::steady_clock::now() - closed;
    std::cout << "from closing to the end: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(ended).count() << " ms\n";

    if (c.earlierOutput) {
        EXPECT_EQ(ReadBytes(PathOf("bigchg.bin")), (Bytes{1, 2, 3}));
    } else {
        EXPECT_FALSE(std::filesystem::exists(PathOf("bigchg.bin")));
    }
    EXPECT_EQ(scratch.Temporaries(), std::vector<std::string>{});
    EXPECT_EQ(std::filesystem::file_size(PathOf("big.bin")), kInputSize);
}

void PressEscape(const QuorvaneProcess& app)
{
    app.PressKey(VK_ESCAPE);
}
void ClickCancel(const QuorvaneProcess& app)
{
    app.Click(IDCANCEL);
}
void ClickCloseBox(const QuorvaneProcess& app)
{
    ::PostMessageA(app.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
}
void PressAltF4(const QuorvaneProcess& app)
{
    app.PressChord({VK_MENU, VK_F4});
}
// As Windows ends a session: asked first, then told.
void EndSession(const QuorvaneProcess& app)
{
    DWORD_PTR allowed = 0;
    ::SendMessageTimeoutW(app.Dialog(), WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 5000, &allowed);
    EXPECT_TRUE(allowed);
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(app.Dialog(), WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 5000, &ignored);
}

INSTANTIATE_TEST_SUITE_P(Table,
                         ClosedWhileConverting,
                         ::testing::Values(ClosingCase{"Escape", PressEscape, true},
                                           ClosingCase{"CancelButton", ClickCancel, true},
                                           ClosingCase{"CloseBox", ClickCloseBox, true},
                                           ClosingCase{"AltF4", PressAltF4, true},
                                           ClosingCase{"SessionEnd", EndSession, true},
                                           ClosingCase{"EscapeWithoutEarlierOutput", PressEscape, false},
                                           ClosingCase{
                                               "CancelButtonWithoutEarlierOutput", ClickCancel, false},
                                           ClosingCase{"CloseBoxWithoutEarlierOutput", ClickCloseBox, false},
                                           ClosingCase{"AltF4WithoutEarlierOutput", PressAltF4, false},
                                           ClosingCase{"SessionEndWithoutEarlierOutput", EndSession, false}),
                         testing::CaseName());

// Another program keeps the earlier output open, sharing it, so the output is written in place:
// stopped there, it would be left cut. Closed meanwhile, the program finishes the conversion first,
// then ends, with no box.
using ClosedWhileWritingInPlace = GuiTest;

TEST_F(ClosedWhileWritingInPlace, FinishesFirst)
{
    ASSERT_TRUE(MakeSparseFile(PathOf("big.bin"), kInputSize));
    WriteBytes(PathOf("bigchg.bin"), {1, 2, 3});
    const HANDLE viewer = ::CreateFileA(PathOf("bigchg.bin").c_str(),
                                        GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr,
                                        OPEN_EXISTING,
                                        0,
                                        nullptr);
    ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
    StartProgram();
    app.SetFieldText(PathOf("big.bin"));
    app.Click(kChangeId);
    // Watched closely: written in place from the page cache, the output is done in well under a
    // second, and a close that came after it would find a box instead.
    const auto underWay = [&] {
        std::error_code ignored;
        return std::filesystem::file_size(PathOf("bigchg.bin"), ignored) >= (1u << 20);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!underWay() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(underWay()) << "the output was never written in place";

    app.PressKey(VK_ESCAPE);
    EXPECT_EQ(app.WaitForExit(), 0u);
    ::CloseHandle(viewer);
    EXPECT_EQ(std::filesystem::file_size(PathOf("bigchg.bin")), kInputSize) << "the output was left cut";
    EXPECT_EQ(scratch.Temporaries(), std::vector<std::string>{});
}

// A file dropped from Explorer names itself in the field, whole, whatever its script; "Change" then
// converts it. Of several, the first is taken.
struct DropCase {
    const char* name;
    std::vector<std::wstring> dropped;
    friend void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
};

class DroppedFile : public GuiTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DroppedFile, FillsTheFieldAndConverts)
{
    const DropCase& c = GetParam();
    for (const std::wstring& name : c.dropped) WriteBytes(PathOf(name), {0xCD, 0xAB});
    StartProgram();
    std::vector<std::wstring> paths;
    for (const std::wstring& name : c.dropped) paths.push_back(PathOf(name));
    DropFiles(app, paths);
    ASSERT_TRUE(WaitFor([&] { return WideTextOf(app.Control(kFileNameId)) == paths.front(); }))
        << "the field holds " << ::testing::PrintToString(WideTextOf(app.Control(kFileNameId)));

    EXPECT_EQ(Change().text, "OK");
    const std::wstring first = c.dropped.front();
    const std::wstring output = first.substr(0, first.size() - 4) + L"chg.bin";
    EXPECT_EQ(ReadBytes(PathOf(output)), (Bytes{0xDA, 0xBC}));
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    DroppedFile,
    ::testing::Values(
        // Neither the camera nor the Polish letters are in code page 936, the test system's.
        DropCase{"NameOutsideTheCodePage", {L"\U0001F4F7\u0141\u00F3d\u017A.bin"}},
        DropCase{"TwoFiles", {L"first.bin", L"second.bin"}}),
    testing::CaseName());

// Explorer's "Copy as path" puts the path in double quotes; pasted so, it names the path inside.
using QuotedPath = GuiTest;

TEST_F(QuotedPath, ConvertsThePathInside)
{
    WriteBytes(PathOf("q.bin"), {0xCD, 0xAB});
    StartProgram();
    const std::string typed = '"' + PathOf("q.bin") + '"';
    app.SetFieldText(typed);
    EXPECT_EQ(Change().text, "OK");
    EXPECT_EQ(ReadBytes(PathOf("qchg.bin")), (Bytes{0xDA, 0xBC}));
    EXPECT_EQ(app.FieldText(), typed);
}

}  // namespace
}  // namespace quorvane::gui
