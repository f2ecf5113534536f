#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include "case_name.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "blocking_calls.h"
#include "conversion_worker.h"
#include "held_file.h"
#include "scratch_dir.h"

// A stop reaches a call of the conversion through a cancel only where the call is a read or write
// of the temporary's conversion: any other that is blocked when a stop comes (on a share that
// stalls, say) finishes, so that its failure is never taken for the stop, and a write in place is
// never cut.
namespace {

using quorvane::ConversionOutcome;
using quorvane::testing::BlockingCalls;
using quorvane::testing::Bytes;
using quorvane::testing::HeldFile;
using quorvane::testing::ScratchDir;

struct CancelCase {
    const char* name;
    std::string blocked;
    bool viewer;  // another program holds the earlier output, sharing it: it is written in place
    std::vector<std::string> cancels;
    ConversionOutcome outcome;
    friend void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }
};

class CancelledCall : public ::testing::TestWithParam<CancelCase> {};

// The dialog's close: the stop asked, and asked again as its timer does, while the call is blocked.
TEST_P(CancelledCall, OnlyAReadOrWriteOfTheTemporary)
{
    const CancelCase& c = GetParam();
    ScratchDir dir;
    dir.Write("in.bin", Bytes(std::size_t{1} << 20, 0x12));
    dir.Write("inchg.bin", {5, 5, 5});
    std::optional<HeldFile> viewer;
    if (c.viewer) {
        viewer.emplace(dir.PathOf("inchg.bin"), quorvane::testing::kViewersSharing);
        ASSERT_TRUE(viewer->Held());
    }
    const HWND window =
        ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    CConversionWorker worker;
    {
        // Gone before the worker, so that a call still blocked after a failure goes on.
        const BlockingCalls calls;
        calls.Block(c.blocked);
        ASSERT_TRUE(worker.Start(window, dir.PathOf("in.bin"), {}));
        ASSERT_TRUE(calls.WaitUntilBlocked()) << "the conversion never made that call";
        for (int ask = 0; ask < 3; ++ask) {
            worker.Stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        calls.Release();
        ASSERT_TRUE(worker.Wait(30000)) << "the conversion did not end";
        EXPECT_EQ(calls.Cancels(), c.cancels);
    }
    MSG ended{};
    ASSERT_TRUE(::PeekMessageW(&ended, window, WM_CONVERSION_ENDED, WM_CONVERSION_ENDED, PM_REMOVE));
    EXPECT_EQ(static_cast<ConversionOutcome>(ended.wParam), c.outcome);
    ::DestroyWindow(window);
    viewer.reset();
    if (c.outcome != ConversionOutcome::Converted) {
        EXPECT_EQ(dir.Read("inchg.bin"), (Bytes{5, 5, 5}));
    }
    EXPECT_EQ(dir.Temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    CancelledCall,
    ::testing::Values(
        // Cancelled, and that is the stop.
        CancelCase{"ReadOfTheInput", "read in.bin", false, {"read in.bin"}, ConversionOutcome::Stopped},
        CancelCase{
            "WriteOfTheTemporary", "write temporary", false, {"write temporary"}, ConversionOutcome::Stopped},
        // Never cancelled: the stop is taken once the call has finished, before the output is touched.
        CancelCase{"CreationOfTheTemporary", "create temporary", false, {}, ConversionOutcome::Stopped},
        // Never cancelled, and finished: the output is in place, or it would be cut.
        CancelCase{"Move", "move", false, {}, ConversionOutcome::Converted},
        CancelCase{"WriteInPlace", "write inchg.bin", true, {}, ConversionOutcome::Converted}),
    quorvane::testing::CaseName());

}  // namespace
