/*
 * Stands between the tests and the real Win32 windows: it starts the application, feeds it posted
 * input, and takes over the program's message box and file chooser hooks. The recorder classes
 * swap in their own presenter when built and put the previous one back when destroyed, so
 * overlapping objects must go in reverse order. Input helpers post a message and then run
 * TestApp::Pump, so the program has handled it before they return. Real modal windows block their
 * opener, so WhileOpen watches them through thread timers that share g_watch. Those helpers belong
 * on the thread that owns the windows.
 */
#include "win32_test_support.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>

#include "conversion_view.h"
#include "quildor/wide_text.h"
#include "window_text.h"

namespace testing_support {

MessageRecorder::MessageRecorder() {
    m_previous = quildor::shell::SetMessagePresenter([this](const quildor::shell::MessageBoxRequest& request) {
        // Recorded before the callback runs, so `whileOpen` already finds this request in `boxes`;
        // `answer` is read last, so the callback can still change it.
        boxes.push_back(request);
        if (whileOpen) whileOpen(request);
        return answer;
    });
}

MessageRecorder::~MessageRecorder() { quildor::shell::SetMessagePresenter(std::move(m_previous)); }

std::vector<std::wstring> MessageRecorder::Texts() const {
    std::vector<std::wstring> texts;
    for (const auto& box : boxes) texts.push_back(box.text);
    return texts;
}

ChooserScript::ChooserScript() {
    // The lambda holds `this`, which ties the installed presenter to this object's address and
    // lifetime.
    m_previous = quildor::shell::SetChooserPresenter([this](OPENFILENAMEW& structure) -> BOOL {
        ChooserCall call{};
        call.owner = structure.hwndOwner;
        call.flags = structure.Flags;
        // The filter is a run of null-ended strings closed by an empty one; each null becomes a
        // bar, so "Text\0*.txt\0\0" is kept as "Text|*.txt|".
        for (const wchar_t* entry = structure.lpstrFilter; entry && *entry; entry += wcslen(entry) + 1)
            call.filter += std::wstring(entry) + L'|';
        call.filterIndex = structure.nFilterIndex;
        call.initialFile = structure.lpstrFile;
        call.pathField = structure.nMaxFile;
        call.titleField = structure.lpstrFileTitle != nullptr;
        if (structure.lpstrTitle) call.title = structure.lpstrTitle;
        if (structure.lpstrDefExt) call.defaultExtension = structure.lpstrDefExt;
        call.initialDirectory = structure.lpstrInitialDir != nullptr;
        call.directoryWhileOpen = std::filesystem::current_path();
        // The call is stored and `whileOpen` run before the answers are looked at, so the callback
        // can inspect this call or queue its answer. With no answer queued the chooser acts as
        // cancelled.
        calls.push_back(call);
        if (whileOpen) whileOpen();
        if (m_answers.empty()) return FALSE;
        // A copy, because pop_front destroys the element that front refers to.
        const std::optional<std::filesystem::path> answer = m_answers.front();
        m_answers.pop_front();
        if (!answer) return FALSE;
        // As the user picking the file leaves the structure.
        const std::wstring path = answer->wstring();
        // The buffer needs room for the ending null too. A path that does not fit reads as a
        // cancel, and its answer is used up all the same.
        if (path.size() + 1 > structure.nMaxFile) return FALSE;
        path.copy(structure.lpstrFile, path.size());
        structure.lpstrFile[path.size()] = L'\0';
        // With no separator, npos + 1 wraps to 0 and the name starts at the beginning. For
        // "C:\a\b.txt" the name offset is 5 and the extension offset 7.
        const std::size_t name = path.find_last_of(L"\\/") + 1;
        structure.nFileOffset = static_cast<WORD>(name);
        const std::size_t dot = path.find_last_of(L'.');
        // A dot in a folder name or at the very start of the file name gives no extension, hence
        // offset 0.
        structure.nFileExtension = static_cast<WORD>(dot != std::wstring::npos && dot > name ? dot + 1 : 0);
        return TRUE;
    });
}

ChooserScript::~ChooserScript() { quildor::shell::SetChooserPresenter(std::move(m_previous)); }

WorkFolder::WorkFolder() { std::filesystem::current_path(m_dir.path()); }

// Members go in reverse order of declaration: m_current first, then m_dir. Windows will not remove
// a folder that is still a process's current directory.
WorkFolder::~WorkFolder() = default;

ScopedFontHeight::ScopedFontHeight(int height)
    : m_previous(CMainFrame::SetScreenFontHeightSource([height] { return height; })) {}

ScopedFontHeight::~ScopedFontHeight() { CMainFrame::SetScreenFontHeightSource(std::move(m_previous)); }

// Messages posted by a handler are picked up by the same loop. WM_QUIT is noted instead of ending
// the loop, so what waits behind it is still handled.
void TestApp::Pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            m_loopEnd = static_cast<int>(message.wParam);
            continue;
        }
        // True means the program has consumed the message, for instance as a shortcut, so it must
        // not be dispatched again.
        if (PreTranslateMessage(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// Throws when start-up leaves no view, so a caller that gets an object back can use View() at
// once.
std::unique_ptr<TestApp> StartApp() {
    auto app = std::make_unique<TestApp>();
    app->InitInstance();
    if (!app->View()) {
        // The system made no window: the test ends here, saying so, rather
        // than on the view it does not have. The thread's last error may
        // still be what the failed call left (the warning shown since may
        // have replaced it).
        throw std::runtime_error("the program made no window (last error " + std::to_string(::GetLastError()) + ")");
    }
    app->Pump();
    if (CMainFrame* frame = app->MainWindow(); frame && frame->GetSafeHwnd()) {
        // Active as a program started by the user is, whatever window the
        // test run had before.
        ::SetForegroundWindow(frame->GetSafeHwnd());
        ::SetActiveWindow(frame->GetSafeHwnd());
        // Activation brings messages of its own, so the queue is emptied again before the test
        // goes on.
        app->Pump();
    }
    return app;
}

namespace {

// Changes the calling thread's key table, which GetKeyState reads. Modifiers not named are
// released, and all other keys keep their state.
void HoldModifiers(unsigned modifiers) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    // The general key and its left-hand twin are set together, since code may ask for either; 0x80
    // is the "down" bit.
    const auto hold = [&](int key, int left, bool down) { keys[key] = keys[left] = down ? 0x80 : 0; };
    hold(VK_CONTROL, VK_LCONTROL, modifiers & kCtrl);
    hold(VK_SHIFT, VK_LSHIFT, modifiers & kShift);
    hold(VK_MENU, VK_LMENU, modifiers & kAlt);
    ::SetKeyboardState(keys);
}

}  // namespace

void PressKey(TestApp& app, UINT virtualKey, unsigned modifiers, HWND target) {
    if (!target) target = ::GetFocus();
    if (!target) target = ::GetActiveWindow();
    // Set before posting and kept until both messages are pumped, because handlers read the
    // modifiers when they run, not when the message is posted.
    HoldModifiers(modifiers);
    // Alt turns a key into a system key; F10 always is one.
    const bool system = (modifiers & kAlt) && !(modifiers & kCtrl);
    const UINT scan = ::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    // Repeat count 1 in the low word, the scan code from bit 16, and bit 29 for Alt. Enter, with
    // scan code 0x1C, gives 0x1C0001, or 0x201C0001 with Alt.
    const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16) | ((modifiers & kAlt) ? (1 << 29) : 0);
    ::PostMessageW(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, down);
    app.Pump();
    // Bit 30 says the key was down before, bit 31 that it is being let go.
    const LPARAM up = down | (static_cast<LPARAM>(1) << 30) | (static_cast<LPARAM>(1) << 31);
    // The key press may have destroyed the target, as Escape does to a dialog.
    if (::IsWindow(target)) ::PostMessageW(target, system ? WM_SYSKEYUP : WM_KEYUP, virtualKey, up);
    app.Pump();
    HoldModifiers(kNone);
    app.Pump();
}

void TypeText(TestApp& app, std::wstring_view text) {
    for (const wchar_t unit : text) {
        // The focus is asked for again each time, since a character may move it; with no focus the
        // character is dropped. WM_CHAR goes out without a key press, so handlers of WM_KEYDOWN
        // see nothing.
        if (const HWND focus = ::GetFocus()) ::PostMessageW(focus, WM_CHAR, unit, 1);
        app.Pump();
    }
}

std::wstring Text(HWND window) { return quildor::shell::WindowText(window); }

void SetClipboardText(const std::wstring& text) {
    if (!::OpenClipboard(nullptr)) return;
    ::EmptyClipboard();
    // Counts the ending null: "abc" takes 8 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL data = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(::GlobalLock(data), text.c_str(), bytes);
        ::GlobalUnlock(data);
        // After success the system owns the block, so it is freed here only when the call fails.
        if (!::SetClipboardData(CF_UNICODETEXT, data)) ::GlobalFree(data);
    }
    ::CloseClipboard();
}

// An empty result may mean empty text, no text on the clipboard, or a clipboard that could not be
// opened.
std::wstring ClipboardText() {
    std::wstring text;
    if (!::OpenClipboard(nullptr)) return text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(::GlobalLock(data))) {
            // Copied up to the first null while the block is locked; the handle stays the
            // clipboard's and is not freed here.
            text = units;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

namespace {

// Lives on WhileOpen's stack. A timer field that is not zero names a timer still to be killed.
struct ModalWatch {
    const wchar_t* windowClass;
    std::function<void(HWND)> inspect;
    bool seen = false;
    HWND modal = nullptr;
    UINT_PTR lookTimer = 0;
    UINT_PTR endTimer = 0;
};

// Timer callbacks get no pointer of the caller's, so they find the watch here. There is room for
// one watch at a time.
ModalWatch* g_watch = nullptr;

// The window of this class that is open and enabled: a dialog of this
// thread, or a drop-down menu.
HWND OpenModal(const wchar_t* windowClass) {
    struct Search {
        const wchar_t* windowClass;
        HWND found = nullptr;
    } search{windowClass};
    const WNDENUMPROC look = [](HWND window, LPARAM data) -> BOOL {
        auto& search = *reinterpret_cast<Search*>(data);
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, 16);
        // A dialog that has opened another modal one is normally disabled, so the enabled test
        // picks the one taking input.
        if (std::wstring_view(name) == search.windowClass && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
            search.found = window;
            return FALSE;
        }
        return TRUE;
    };
    ::EnumThreadWindows(::GetCurrentThreadId(), look, reinterpret_cast<LPARAM>(&search));
    // Menus are the system's windows.
    if (!search.found) ::EnumWindows(look, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A box that what the test did left open is ended once all it was sent has
// been taken, since a timer comes only when nothing else waits.
void CALLBACK EndLeftOpen(HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    if (!g_watch) return;
    g_watch->endTimer = 0;
    // Nothing is left to end when `inspect` or its messages have already closed the window.
    if (!::IsWindow(g_watch->modal) || !::IsWindowVisible(g_watch->modal)) return;
    if (std::wstring_view(g_watch->windowClass) == kMenuClass)
        ::EndMenu();
    else
        ::EndDialog(g_watch->modal, kLeftOpen);
}

void CALLBACK LookAtModal(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND modal = g_watch ? OpenModal(g_watch->windowClass) : nullptr;
    if (!modal || g_watch->seen) return;  // not open yet: the next tick
    ::KillTimer(nullptr, timer);
    // The timer is cleared and `seen` set before `inspect` runs, because `inspect` may pump
    // messages and a second tick must not start it again.
    g_watch->lookTimer = 0;
    g_watch->seen = true;
    g_watch->modal = modal;
    g_watch->inspect(modal);
    // Set only after `inspect` has posted its input. A WhileOpen run inside `inspect` leaves
    // g_watch null, and then no end timer is set.
    if (g_watch) g_watch->endTimer = ::SetTimer(nullptr, 0, USER_TIMER_MINIMUM, EndLeftOpen);
}

}  // namespace

bool WhileModalOpen(const std::function<void()>& open, const std::function<void(HWND)>& inspect) {
    return WhileOpen(kDialogClass, open, inspect);
}

bool WhileOpen(const wchar_t* windowClass, const std::function<void()>& open,
               const std::function<void(HWND)>& inspect) {
    ModalWatch watch{windowClass, inspect};
    g_watch = &watch;
    // The modal box's own message loop runs the timer.
    watch.lookTimer = ::SetTimer(nullptr, 0, USER_TIMER_MINIMUM, LookAtModal);
    // Blocks for as long as the modal window is open; both callbacks run inside this call.
    open();
    // Still set when no window was found, and it would otherwise go on ticking after `watch` is
    // gone.
    if (watch.lookTimer) ::KillTimer(nullptr, watch.lookTimer);
    if (watch.endTimer) ::KillTimer(nullptr, watch.endTimer);
    g_watch = nullptr;
    return watch.seen;
}

// The child of the chooser with this id and window class: its controls by
// the numbers that the Explorer-style chooser gives them (cmb13 the name,
// cmb1 the file types, chx1 the read-only box).
HWND ChooserControl(HWND chooser, int id, const wchar_t* windowClass) {
    struct Search {
        int id;
        const wchar_t* windowClass;
        HWND found = nullptr;
    } search{id, windowClass};
    ::EnumChildWindows(
        chooser,
        [](HWND child, LPARAM data) -> BOOL {
            auto& search = *reinterpret_cast<Search*>(data);
            wchar_t name[32] = {};
            ::GetClassNameW(child, name, 32);
            // The id and the class must both match, the class without regard to case. The
            // enumeration also reaches children of children, and the result is null when nothing
            // fits.
            if (::GetDlgCtrlID(child) != search.id || _wcsicmp(name, search.windowClass) != 0) return TRUE;
            search.found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void WriteTable(const std::filesystem::path& folder, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    quildor::testing::WriteFile(folder / "reinf.prn", bytes);
}

std::string RebarFile(const std::string& descriptionBytes, const std::vector<std::string>& lines) {
    // The description goes in byte for byte, with no change of encoding.
    std::string bytes = "*        " + descriptionBytes + "\r\n";
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

Place PlaceOf(HWND window) {
    RECT place{};
    ::GetWindowRect(window, &place);
    return {place.left, place.top, place.right, place.bottom};
}

Place CentredPlace(HWND box, HWND owner) {
    const Place ownerPlace = PlaceOf(owner);
    const Place boxPlace = PlaceOf(box);
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is filled in first.
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    const LONG width = boxPlace[2] - boxPlace[0];
    const LONG height = boxPlace[3] - boxPlace[1];
    // Halves are cut to whole pixels: an owner from 100 to 900 and a box 301 wide give 500 - 150 =
    // 350.
    LONG left = (ownerPlace[0] + ownerPlace[2]) / 2 - width / 2;
    LONG top = (ownerPlace[1] + ownerPlace[3]) / 2 - height / 2;
    // The left edge is applied last, so it wins for a box wider than the work area. With a work
    // area of 0 to 1920, a box 300 wide at 1700 moves to 1620, and one 2000 wide stands at 0.
    left = std::max(std::min(left, monitor.rcWork.right - width), monitor.rcWork.left);
    top = std::max(std::min(top, monitor.rcWork.bottom - height), monitor.rcWork.top);
    return {left, top, left + width, top + height};
}

}  // namespace testing_support
