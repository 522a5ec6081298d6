// quildor.exe itself, started as the user starts it in a folder of its own:
// every way it is closed ends it with exit status 0, asking nothing and
// writing nothing; command-line arguments change nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "process_runner.h"
#include "resource.h"
#include "test_files.h"
#include "windows_headers.h"

namespace {

using quildor::testing::ListFolder;
using quildor::testing::Process;
using quildor::testing::TempDir;

// The main window of the program once it is up; none if it never comes.
HWND WaitForMainWindow() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (const HWND window = ::FindWindowW(L"QuildorMainFrame", L"Mathcad to Rebar Format Conversion v2.2");
            window && ::IsWindowVisible(window))
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

struct CloseCase {
    const char* name;
    std::vector<std::string> arguments;
};

TEST(ExitStatus, EveryClosePathEndsTheProgramWithZero) {
    const std::vector<std::string> arguments = {"-platform", "xcb", "reinf.inp", "/?", "--help"};
    const CloseCase cases[] = {
        {"File > Exit", {}},    {"close button", {}},       {"close request", arguments},
        {"end of session", {}}, {"File > Exit", arguments},
    };
    for (const CloseCase& c : cases) {
        TempDir folder;
        Process program(QUILDOR_EXE, c.arguments, quildor::testing::InFolder(folder.path()));
        const HWND window = WaitForMainWindow();
        ASSERT_TRUE(window) << c.name;
        const std::string_view name = c.name;
        if (name == "File > Exit") {
            ::PostMessageW(window, WM_COMMAND, ID_APP_EXIT, 0);
        } else if (name == "close button") {
            ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (name == "close request") {
            ::PostMessageW(window, WM_CLOSE, 0, 0);
        } else {
            EXPECT_TRUE(::SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF)) << c.name;
            ::PostMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        }
        const quildor::testing::ProcessResult result = program.Wait();
        EXPECT_EQ(result.exitCode, 0) << c.name;
        EXPECT_EQ(ListFolder(folder.path()), "") << c.name;
    }
}

}  // namespace
