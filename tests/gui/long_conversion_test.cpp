#include <gtest/gtest.h>

#include "case_name.h"
#include "gui_test.h"
#include "held_file.h"
#include "linux_side.h"
#include "under_wine.h"
#include "word_rotation.h"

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
// The bar's range, and the size of the conversion's reads: the bar may run ahead of the output
// written by no more than one of them.
constexpr std::uintmax_t kRange = 1000;
constexpr std::uintmax_t kBlock = kConversionBlockSize;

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

// Changes the program's current folder from within, as a file dialog of its own would: a thread
// started in it runs SetCurrentDirectoryW, which kernel32 has at the same address in every process
// of an edition. Whether it changed.
bool SetCurrentDirectoryOf(const QuorvaneProcess& app, const std::wstring& folder)
{
    const HANDLE process = ::OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                             PROCESS_VM_OPERATION | PROCESS_VM_WRITE,
                                         FALSE,
                                         app.ProcessId());
    if (process == nullptr) return false;
    const std::size_t size = (folder.size() + 1) * sizeof(wchar_t);
    void* text = ::VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    const auto change = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetCurrentDirectoryW")));
    DWORD changed = FALSE;
    if (text != nullptr && ::WriteProcessMemory(process, text, folder.c_str(), size, nullptr)) {
        const HANDLE thread = ::CreateRemoteThread(process, nullptr, 0, change, text, 0, nullptr);
        if (thread != nullptr) {
            ::WaitForSingleObject(thread, 10000);
            ::GetExitCodeThread(thread, &changed);
            ::CloseHandle(thread);
        }
    }
    if (text != nullptr) ::VirtualFreeEx(process, text, 0, MEM_RELEASE);
    ::CloseHandle(process);
    return changed != FALSE;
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

class LongConversion : public GuiTest {
protected:
    // The bytes in the conversion's temporary, where a program may look into it (Wine); nothing
    // where it may not, or there is none.
    std::optional<std::uintmax_t> TemporaryWritten() const
    {
        const std::vector<std::string> temporaries = scratch.Temporaries();
        std::error_code unseen;
        const std::uintmax_t size =
            temporaries.empty() ? 0 : std::filesystem::file_size(scratch.PathOf(temporaries.front()), unseen);
        if (temporaries.empty() || unseen) return std::nullopt;
        return size;
    }
};

bool AnyMessageBox(const QuorvaneProcess& app)
{
    for (HWND window : TopLevelWindowsOf(app.ProcessId())) {
        if (IsMessageBox(window)) return true;
    }
    return false;
}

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
    // A click takes the focus to "Change" only once the dialog holds the focus: the first window on
    // a new display may not be active yet as it appears, and the focus then comes back to none.
    ASSERT_NE(WaitFor([&] { return app.FocusedControlId(); }), 0) << "the dialog never took the focus";
    app.Click(kChangeId);
    std::vector<int> positions;
    RECT barPlace{};
    bool disabledWhileShown = true;
    bool pressedEnter = false;
    bool otherWindow = false;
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
            // The bar tells the part of the input read: never past what is written by more than
            // the block being read, which a count in bytes rather than thousandths would be at once.
            if (const std::optional<std::uintmax_t> written = TemporaryWritten()) {
                EXPECT_LE(position * kInputSize / kRange, *written + 2 * kBlock)
                    << "at " << position << " with " << *written << " bytes written";
            }
            if (!pressedEnter) {
                app.PressKey(VK_RETURN);
                DropFiles(app, {PathOf(L"other.bin")});
                // As a script or an accessibility client clicks, disabled or not.
                for (const int id : {kBrowseId, kChangeId, static_cast<int>(IDOK)}) {
                    ::PostMessageW(app.Dialog(),
                                   WM_COMMAND,
                                   MAKEWPARAM(id, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(app.Control(id)));
                }
                pressedEnter = true;
            }
        }
        for (HWND window : TopLevelWindowsOf(app.ProcessId())) {
            if (IsMessageBox(window)) {
                box = ReadMessageBox(window);
            } else if (window != app.Dialog() && ::IsWindowVisible(window)) {
                otherWindow = true;
            }
        }
        std::this_thread::sleep_for(kFastPoll);
    }
    ASSERT_TRUE(box) << "the conversion did not end";
    // Read at once: nothing of the conversion may be left when the box is there.
    EXPECT_EQ(ProgressBarOf(app.Dialog()), nullptr) << "the bar is still there";
    EXPECT_TRUE(InputEnabled(app));
    EXPECT_EQ(box->text, "OK");
    EXPECT_FALSE(otherWindow) << "a command during the conversion opened a window";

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
    EXPECT_FALSE(WaitFor([&] { return AnyMessageBox(app); }, std::chrono::seconds(1)))
        << "a Change during the conversion converted again";
    EXPECT_EQ(app.FieldText(), PathOf("big.bin")) << "a drop during the conversion was taken";
    // Where the click put it.
    EXPECT_EQ(WaitFor([&] { return app.FocusedControlId(); }), kChangeId)
        << "the focus is not where it was; the dialog is "
        << (::GetForegroundWindow() == app.Dialog() ? "" : "not ") << "the foreground window";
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

// A viewer keeps the earlier output open, sharing it: the program waits for it to let go, then
// writes the output in place. Closed in the wait's last pause, before anything of the output has
// been touched, the conversion stops there, and the earlier output keeps its content; at the
// session's end too, where Windows ends the process as soon as WM_ENDSESSION has been answered.
struct ViewerCase {
    const char* name;
    void (*close)(const QuorvaneProcess& app);
    bool endedByWindows;  // the process is ended as soon as the close has been answered
    friend void PrintTo(const ViewerCase& c, std::ostream* os) { *os << c.name; }
};

class ClosedWhileWaitingForTheViewer : public GuiTest, public ::testing::WithParamInterface<ViewerCase> {};

TEST_P(ClosedWhileWaitingForTheViewer, StopsBeforeTheOutputIsTouched)
{
    const ViewerCase& c = GetParam();
    // The wait's pauses add up to 1.27 s; its last one, of 640 ms, begins at 0.63 s.
    constexpr std::chrono::milliseconds inTheLastPause{950};
    ASSERT_TRUE(MakeSparseFile(PathOf("in.bin"), std::uintmax_t{1} << 20));
    WriteBytes(PathOf("inchg.bin"), {1, 2, 3});
    const testing::HeldFile viewer(PathOf("inchg.bin"), testing::kViewersSharing);
    ASSERT_TRUE(viewer.Held());
    StartProgram();
    app.SetFieldText(PathOf("in.bin"));
    app.Click(kChangeId);
    std::this_thread::sleep_for(inTheLastPause);
    c.close(app);
    if (c.endedByWindows) {
        app.Kill();
    } else {
        EXPECT_EQ(app.WaitForExit(std::chrono::seconds(5)), 0u)
            << "the program did not end within 5 s: a box came, or the close was not taken";
    }
    EXPECT_EQ(ReadBytes(PathOf("inchg.bin")), (Bytes{1, 2, 3})) << "the earlier output was touched";
    EXPECT_EQ(scratch.Temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table,
                         ClosedWhileWaitingForTheViewer,
                         ::testing::Values(ViewerCase{"CancelButton", ClickCancel, false},
                                           ViewerCase{"SessionEnd", EndSession, true}),
                         testing::CaseName());

// Another program keeps the earlier output open, sharing it, so the output is written in place:
// stopped there, it would be left cut. Closed meanwhile, the program finishes the conversion first,
// and says so: it goes on showing its progress, takes nothing more, and shows the outcome before it
// ends.
class ClosedWhileWritingInPlace : public GuiTest {
protected:
    // Larger than elsewhere: written in place from the page cache, 2 GiB take under a second, too
    // little for the bar to show and a close to come in the middle.
    static constexpr std::uintmax_t kInPlaceSize = std::uintmax_t{4} << 30;

    // Converts "big.bin" in folder over "bigchg.bin", which the viewer holds, until the output is
    // under way and, if asked, the bar shows; false if it never is.
    bool
    WriteInPlace(const std::string& folder, std::uintmax_t size = kInPlaceSize, bool untilTheBarShows = true)
    {
        if (!MakeSparseFile(folder + "big.bin", size)) return false;
        WriteBytes(folder + "bigchg.bin", {1, 2, 3});
        viewer = ::CreateFileA((folder + "bigchg.bin").c_str(),
                               GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr,
                               OPEN_EXISTING,
                               0,
                               nullptr);
        if (viewer == INVALID_HANDLE_VALUE) return false;
        StartProgram();
        if (HasFatalFailure()) return false;
        app.SetFieldText(folder + "big.bin");
        app.Click(kChangeId);
        // Watched closely: written in place from the page cache, the output is soon done, and a close
        // that came after it would find a box instead.
        const auto underWay = [&] {
            std::error_code ignored;
            return (!untilTheBarShows || ProgressBarOf(app.Dialog()) != nullptr) &&
                std::filesystem::file_size(folder + "bigchg.bin", ignored) >= (1u << 20);
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!underWay() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return underWay();
    }

    void TearDown() override
    {
        if (viewer != INVALID_HANDLE_VALUE) ::CloseHandle(viewer);
    }

    // The bar's positions until a box comes, and the box.
    std::optional<MessageBoxView> WatchTheBar(std::vector<int>& positions)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < deadline) {
            DWORD_PTR position = 0;
            const HWND bar = ProgressBarOf(app.Dialog());
            if (bar != nullptr &&
                ::SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 1000, &position) &&
                (positions.empty() || positions.back() != static_cast<int>(position))) {
                positions.push_back(static_cast<int>(position));
            }
            for (HWND window : TopLevelWindowsOf(app.ProcessId())) {
                if (IsMessageBox(window)) return ReadMessageBox(window);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::nullopt;
    }

    // What the dialog answers Windows' question whether the session may end.
    bool SessionMayEnd() const
    {
        DWORD_PTR allowed = 0;
        ::SendMessageTimeoutW(app.Dialog(), WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 5000, &allowed);
        return allowed != FALSE;
    }

    HANDLE viewer = INVALID_HANDLE_VALUE;
};

TEST_F(ClosedWhileWritingInPlace, ShowsProgressToTheEndThenTheOutcome)
{
    ASSERT_TRUE(WriteInPlace(PathOf(""))) << "the output was never written in place";
    EXPECT_FALSE(SessionMayEnd()) << "the session's end is not held up while the output is cut";

    app.PressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !::IsWindowEnabled(app.Control(IDCANCEL)); }))
        << "取消 can still be pressed after the close";
    const std::string finishing = "Finishing " + PathOf("bigchg.bin") + ": stopping now would leave it cut";
    EXPECT_TRUE(WaitFor([&] { return TextOf(app.Dialog()) == finishing; }))
        << "the dialog does not say why it goes on: " << TextOf(app.Dialog());
    std::vector<int> positions;
    const std::optional<MessageBoxView> box = WatchTheBar(positions);
    std::cout << "progress seen after the close:";
    for (const int position : positions) std::cout << ' ' << position;
    std::cout << '\n';
    ASSERT_TRUE(box) << "no box after the close";
    EXPECT_EQ(box->text, "OK");
    EXPECT_TRUE(app.IsRunning()) << "the program ended before its box was dismissed";
    ASSERT_GE(positions.size(), 2u) << "the bar stood still after the close";
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_TRUE(SessionMayEnd()) << "the session's end is still held up after the write";

    ASSERT_TRUE(app.DismissMessageBox(*box));
    EXPECT_EQ(app.WaitForExit(), 0u);
    EXPECT_EQ(std::filesystem::file_size(PathOf("bigchg.bin")), kInPlaceSize) << "the output was left cut";
    EXPECT_EQ(scratch.Temporaries(), std::vector<std::string>{});
}

// Windows ends a process as soon as it has answered WM_ENDSESSION: the write must be finished by
// then. Smaller, so that the write ends well within the program's wait, on a slow disk too.
TEST_F(ClosedWhileWritingInPlace, SessionEndFinishesTheOutputFirst)
{
    constexpr std::uintmax_t size = std::uintmax_t{1} << 30;
    ASSERT_TRUE(WriteInPlace(PathOf(""), size, false)) << "the output was never written in place";
    EXPECT_FALSE(SessionMayEnd());
    // The user chose to end the session all the same.
    DWORD_PTR ignored = 0;
    EXPECT_TRUE(::SendMessageTimeoutW(app.Dialog(), WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 60000, &ignored));
    app.Kill();
    EXPECT_EQ(std::filesystem::file_size(PathOf("bigchg.bin")), size) << "the output was left cut";
}

// A write that fails after the close is told before the program ends: the disk is full here.
TEST_F(ClosedWhileWritingInPlace, WriteFailureAfterTheCloseIsShown)
{
    const MemoryDisk disk(PathOf("disk"), std::uintmax_t{2} << 30);
    if (!disk.Unavailable().empty()) GTEST_SKIP() << disk.Unavailable();
    ASSERT_EQ(disk.Failure(), "");
    const std::string folder = PathOf("disk\\");
    ASSERT_TRUE(WriteInPlace(folder)) << "the output was never written in place";

    app.PressKey(VK_ESCAPE);
    std::vector<int> positions;
    const std::optional<MessageBoxView> box = WatchTheBar(positions);
    ASSERT_TRUE(box) << "no box after the close";
    EXPECT_EQ(box->text, "File write error.");
    ASSERT_TRUE(app.DismissMessageBox(*box));
    EXPECT_EQ(app.WaitForExit(), 0u);
    // Emptied, since the viewer keeps it from being removed: no cut output is taken for a result.
    std::error_code gone;
    const std::uintmax_t left = std::filesystem::file_size(folder + "bigchg.bin", gone);
    EXPECT_TRUE(gone || left == 0) << left << " bytes of a cut output left";
    ::CloseHandle(viewer);
    viewer = INVALID_HANDLE_VALUE;
}

// Once closed, the dialog only ends: a Change or a drop sent while the outcome's box is up starts
// no other conversion, and the program ends as the box is dismissed.
TEST_F(ClosedWhileWritingInPlace, StartsNothingOnceClosed)
{
    ASSERT_TRUE(WriteInPlace(PathOf(""))) << "the output was never written in place";
    app.PressKey(VK_ESCAPE);
    std::vector<int> positions;
    const std::optional<MessageBoxView> box = WatchTheBar(positions);
    ASSERT_TRUE(box) << "no box after the close";

    WriteBytes(PathOf("other.bin"), {1, 2});
    app.SetFieldText(PathOf("other.bin"));
    // Sent, so that it has been handled when the call returns, while the box is up.
    const WPARAM changeClicked = MAKEWPARAM(kChangeId, BN_CLICKED);
    const auto change = reinterpret_cast<LPARAM>(app.Control(kChangeId));
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(
        ::SendMessageTimeoutW(app.Dialog(), WM_COMMAND, changeClicked, change, SMTO_NORMAL, 5000, &ignored));
    DropFiles(app, {PathOf(L"other.bin")});
    // A drop is posted: it is taken within this, while the box is still up.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    ASSERT_TRUE(app.DismissMessageBox(*box));
    EXPECT_EQ(app.WaitForExit(std::chrono::seconds(5)), 0u) << "the program did not end with the box";
    EXPECT_FALSE(std::filesystem::exists(PathOf("otherchg.bin"))) << "another conversion ran";
}

// A close handled after the conversion had ended, and had replaced the output, finds an outcome to
// show rather than a conversion to stop.
TEST_F(GuiTest, CloseAfterTheEndShowsTheOutcome)
{
    if (!testing::UnderWine()) GTEST_SKIP() << testing::kTemporaryUnseenOnWindows;
    ASSERT_TRUE(ConvertUntilTheTemporaryHolds(kInputSize, true, 1u << 20))
        << "the conversion never got under way";
    // The dialog's thread held while the conversion ends: its end is then waiting to be handled.
    const DWORD threadId = ::GetWindowThreadProcessId(app.Dialog(), nullptr);
    const HANDLE dialogThread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, threadId);
    ASSERT_NE(dialogThread, nullptr);
    ASSERT_NE(::SuspendThread(dialogThread), DWORD(-1));
    const bool ended = WaitFor(
        [&] {
            std::error_code ignored;
            return scratch.Temporaries().empty() &&
                std::filesystem::file_size(PathOf("bigchg.bin"), ignored) == kInputSize;
        },
        std::chrono::seconds(60));
    // Sent, not posted, so that it is handled before the end that was posted already.
    ::SendNotifyMessageW(app.Dialog(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ::ResumeThread(dialogThread);
    ::CloseHandle(dialogThread);
    ASSERT_TRUE(ended) << "the conversion did not end";

    const std::optional<MessageBoxView> box = app.WaitForMessageBox();
    ASSERT_TRUE(box) << "the program ended without telling that the output was replaced";
    EXPECT_EQ(box->text, "OK");
    ASSERT_TRUE(app.DismissMessageBox(*box));
    EXPECT_EQ(app.WaitForExit(), 0u);
}

// The path is the one the field named when "Change" was pressed: a change of the current folder
// meanwhile (a file dialog makes one) moves neither the temporary nor the output.
TEST_F(GuiTest, CurrentFolderChangedDuringTheConversion)
{
    ASSERT_TRUE(MakeSparseFile(PathOf("big.bin"), kInputSize));
    ASSERT_TRUE(::CreateDirectoryA(PathOf("elsewhere").c_str(), nullptr));
    StartProgram();
    app.SetFieldText("big.bin");
    app.Click(kChangeId);
    ASSERT_TRUE(WaitFor([&] { return ProgressBarOf(app.Dialog()) != nullptr; }, std::chrono::seconds(60)))
        << "no progress came";
    EXPECT_TRUE(SetCurrentDirectoryOf(app, Wide(PathOf("elsewhere"))));

    const std::optional<MessageBoxView> box = app.WaitForMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "OK");
    EXPECT_EQ(std::filesystem::file_size(PathOf("bigchg.bin")), kInputSize);
    EXPECT_EQ(scratch.Temporaries(), std::vector<std::string>{});
    EXPECT_TRUE(std::filesystem::is_empty(PathOf("elsewhere")));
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
