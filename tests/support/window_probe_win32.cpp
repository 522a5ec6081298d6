// Tells a script that works a window by keys when the window is ready for
// the next key, by asking Windows what the user would see:
//   window_probe focus TITLE [ID]     the window TITLE is the active one and
//                                     its control ID (or any of its
//                                     controls) has the keyboard focus
//   window_probe text TITLE ID TEXT   the window TITLE's control ID holds TEXT
//   window_probe gone TITLE           no window TITLE is shown any more
// Each waits until it holds and exits with 0, or says what it saw and exits
// with 1 once it has not held for two minutes: a bound for a program that
// hangs, never a measure of how long the window may take.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr auto kGiveUp = std::chrono::minutes(2);

struct Found {
    std::wstring title;
    HWND window = nullptr;
};

BOOL CALLBACK FindTitled(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<Found*>(param);
    if (!::IsWindowVisible(window)) return TRUE;
    wchar_t text[256] = {};
    ::GetWindowTextW(window, text, 256);
    if (found->title != text) return TRUE;
    found->window = window;
    return FALSE;
}

HWND TopLevelTitled(const std::wstring& title) {
    Found found{title};
    ::EnumWindows(FindTitled, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

std::wstring TextOf(HWND control) {
    // WM_GETTEXT reaches a control of another process, where GetWindowText
    // would not.
    wchar_t text[1024] = {};
    ::SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
    return text;
}

// The control that has the keyboard focus in the thread of WINDOW.
HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

// The control ID inside WINDOW, at any depth (the form is a child dialog of
// the main window).
HWND ControlOf(HWND window, int id) {
    if (HWND direct = ::GetDlgItem(window, id)) return direct;
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (HWND inner = ControlOf(child, id)) return inner;
    }
    return nullptr;
}

std::string Narrow(const std::wstring& text) {
    std::string out(text.size() * 4 + 1, '\0');
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), int(out.size()), nullptr, nullptr);
    out.resize(n > 0 ? n - 1 : 0);
    return out;
}

// What holds now, or what was seen instead in SEEN.
using Check = bool (*)(int argc, wchar_t** argv, std::string& seen);

bool HasFocus(int argc, wchar_t** argv, std::string& seen) {
    const HWND window = TopLevelTitled(argv[2]);
    if (!window) {
        seen = "no such window";
        return false;
    }
    const HWND focus = FocusOf(window);
    const HWND active = ::GetForegroundWindow();
    wchar_t activeTitle[256] = {}, activeClass[64] = {};
    if (active) {
        ::GetWindowTextW(active, activeTitle, 256);
        ::GetClassNameW(active, activeClass, 64);
    }
    seen = std::string(active == window ? "the window is active"
                                        : "another window is active (\"" + Narrow(activeTitle) + "\", class " +
                                              Narrow(activeClass) + ")") +
           ", the focus is on control " + std::to_string(focus ? ::GetDlgCtrlID(focus) : 0);
    if (active != window || !focus) return false;
    return argc < 4 ? ::IsChild(window, focus) || focus == window : focus == ControlOf(window, _wtoi(argv[3]));
}

bool HoldsText(int /*argc*/, wchar_t** argv, std::string& seen) {
    const HWND window = TopLevelTitled(argv[2]);
    const HWND control = window ? ControlOf(window, _wtoi(argv[3])) : nullptr;
    if (!control) {
        seen = window ? "no such control" : "no such window";
        return false;
    }
    const std::wstring text = TextOf(control);
    seen = "the control holds \"" + Narrow(text) + "\"";
    return text == argv[4];
}

bool IsGone(int /*argc*/, wchar_t** argv, std::string& seen) {
    seen = "the window is still shown";
    return !TopLevelTitled(argv[2]);
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    const std::wstring command = argc > 1 ? argv[1] : L"";
    const Check check = command == L"focus"  ? HasFocus
                        : command == L"text" ? HoldsText
                        : command == L"gone" ? IsGone
                                             : nullptr;
    const bool fits = command == L"focus" ? argc == 3 || argc == 4 : argc == (command == L"text" ? 5 : 3);
    if (!check || !fits) {
        std::fputs("usage: window_probe focus TITLE [ID] | text TITLE ID TEXT | gone TITLE\n", stderr);
        return 2;
    }
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUp;
    std::string seen;
    while (!check(argc, argv, seen)) {
        if (std::chrono::steady_clock::now() > giveUp) {
            std::fprintf(stderr, "window_probe: %s did not hold: %s\n", Narrow(command).c_str(), seen.c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}
