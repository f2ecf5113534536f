#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "file_bytes.h"
#include "quorvane_process.h"

namespace quorvane::gui {

// A fresh directory and one run of the program; the run is ended before the directory goes.
class GuiTest : public ::testing::Test {
protected:
    // The scratch directory, without a separator at the end.
    std::string Directory() const
    {
        const std::string inside = scratch.PathOf("x");
        return inside.substr(0, inside.size() - 2);
    }
    std::string PathOf(const std::string& name) const { return Directory() + '\\' + name; }
    // For names that the test's own code page cannot hold.
    std::wstring PathOf(const std::wstring& name) const { return Wide(Directory()) + L'\\' + name; }

    // Starts the program in the scratch directory unless told otherwise.
    void StartProgram(StartOptions options = {})
    {
        if (options.workingDirectory.empty()) options.workingDirectory = Directory();
        if (app.Start(options)) return;
        std::ostringstream why;
        if (app.StartError() != ERROR_SUCCESS) {
            why << ": it did not start, CreateProcessW failed with error " << app.StartError();
        } else if (const std::optional<DWORD> exitCode = app.ExitCode()) {
            why << ", which ended before it showed one, with exit code 0x" << std::hex << *exitCode;
        }
        FAIL() << "no dialog from " << ::testing::PrintToString(options.program) << why.str();
    }

    // Presses "Change" and reads the message box that answers it.
    MessageBoxView Change()
    {
        app.Click(kChangeId);
        const std::optional<MessageBoxView> box = app.WaitForMessageBox();
        if (!box) ADD_FAILURE() << "no message box after Change";
        return box.value_or(MessageBoxView{});
    }

    // Converts "big.bin", a sparse file of that size, over an earlier "bigchg.bin" of three bytes if
    // asked, and waits until its temporary holds at least that many bytes; false if it never does.
    bool ConvertUntilTheTemporaryHolds(std::uintmax_t inputSize, bool earlierOutput, std::uintmax_t atLeast)
    {
        if (!MakeSparseFile(PathOf("big.bin"), inputSize)) return false;
        if (earlierOutput) WriteBytes(PathOf("bigchg.bin"), {1, 2, 3});
        StartProgram();
        if (HasFatalFailure()) return false;
        app.SetFieldText(PathOf("big.bin"));
        app.Click(kChangeId);
        return WaitFor(
            [&] {
                const std::vector<std::string> temporaries = scratch.Temporaries();
                std::error_code ignored;
                return !temporaries.empty() &&
                    std::filesystem::file_size(scratch.PathOf(temporaries.front()), ignored) >= atLeast;
            },
            std::chrono::seconds(60));
    }

    testing::ScratchDir scratch;
    QuorvaneProcess app;
};

}  // namespace quorvane::gui
