#pragma once

// The Windows window's tests make the real windows in their own process and
// drive them as the user's keys and clicks would: messages posted to the
// window with the focus, with the keyboard's state set for the modifiers,
// through the program's own message translation. Message boxes and the file
// chooser have seams that record what was asked and answer at once; a real
// box or dialog is looked at while it is open.
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_object.h"
#include "file_chooser.h"
#include "main_frame.h"
#include "message_service.h"
#include "test_files.h"

namespace testing_support {

inline constexpr const wchar_t* kTitle = L"Mathcad to Rebar Format Conversion v2.2";
inline constexpr const wchar_t* kAppTitle = L"Quildor Windows Application";

// Records every message box instead of showing it; each box is closed at
// once with `answer`, after `whileOpen` (if any) has run with it "open".
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<quildor::shell::MessageBoxRequest> boxes;
    std::function<void(const quildor::shell::MessageBoxRequest&)> whileOpen;
    int answer = IDOK;

    std::vector<std::wstring> Texts() const;

private:
    quildor::shell::MessagePresenter m_previous;
};

// What one chooser was asked, from its OPENFILENAMEW.
struct ChooserCall {
    HWND owner;
    DWORD flags;
    std::wstring filter;  // with its nulls, up to the double one
    DWORD filterIndex;
    std::wstring initialFile;
    DWORD pathField;
    bool titleField;
    std::optional<std::wstring> title;
    std::optional<std::wstring> defaultExtension;
    bool initialDirectory;
    std::filesystem::path directoryWhileOpen;
};

// Answers each file chooser with the next scripted answer, as the user
// picking that file would (a path), or nothing for Cancel.
class ChooserScript {
public:
    ChooserScript();
    ~ChooserScript();
    ChooserScript(const ChooserScript&) = delete;
    ChooserScript& operator=(const ChooserScript&) = delete;

    void Answer(std::optional<std::filesystem::path> path) { m_answers.push_back(std::move(path)); }
    // Runs while each chooser is "open", before it answers.
    std::function<void()> whileOpen;

    std::vector<ChooserCall> calls;

private:
    std::deque<std::optional<std::filesystem::path>> m_answers;
    quildor::shell::ChooserPresenter m_previous;
};

// A fresh temporary folder, current while the object lives; removed after.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    const std::filesystem::path& path() const { return m_dir.path(); }
    std::filesystem::path operator/(std::string_view utf8Name) const { return m_dir / utf8Name; }

private:
    quildor::testing::TempDir m_dir;
    quildor::testing::CurrentDirectoryGuard m_current;  // put back before the folder goes
};

// The screen's default font height as the main window sees it.
class ScopedFontHeight {
public:
    explicit ScopedFontHeight(int height);
    ~ScopedFontHeight();

private:
    CMainFrame::FontHeightSource m_previous;
};

// The application as the program runs it, with the message loop pumped by
// the test: every waiting message goes through the program's own
// translation, and the end of the loop is noted.
class TestApp : public CQuildorApp {
public:
    // Runs what waits in the queue, and what that brings, until nothing is
    // left.
    void Pump();
    // The value that ended the message loop, once it has ended.
    std::optional<int> LoopEnd() const { return m_loopEnd; }

private:
    std::optional<int> m_loopEnd;
};

// The application after start-up, in the current directory, its main window
// shown and active and the focus given out.
std::unique_ptr<TestApp> StartApp();

// Modifier keys held for a key.
enum Modifiers : unsigned { kNone = 0, kCtrl = 1, kShift = 2, kAlt = 4 };

// A key pressed and let go, sent to the window with the focus (or to
// `target`) as the keyboard sends it, modifiers held meanwhile.
void PressKey(TestApp& app, UINT virtualKey, unsigned modifiers = kNone, HWND target = nullptr);
// Types `text` into the window with the focus, character by character.
void TypeText(TestApp& app, std::wstring_view text);

std::wstring Text(HWND window);
void SetClipboardText(const std::wstring& text);
std::wstring ClipboardText();

// Runs `open`, which opens a modal box or dialog of this thread; `inspect`
// sees it while it is open and may end it. Once what it sent has been taken,
// a box still open is ended with kLeftOpen. False when no box opened.
inline constexpr INT_PTR kLeftOpen = 0x51D;
bool WhileModalOpen(const std::function<void()>& open, const std::function<void(HWND)>& inspect);
// The same for a window of another class: a drop-down menu, which is ended
// if it is left open.
inline constexpr const wchar_t* kDialogClass = L"#32770";
inline constexpr const wchar_t* kMenuClass = L"#32768";
bool WhileOpen(const wchar_t* windowClass, const std::function<void()>& open, const std::function<void(HWND)>& inspect);

// A control of Windows' own open chooser, by the number and window class
// that the Explorer-style chooser gives it: cmb13 (0x47C) the name, cmb1
// (0x470) the file types, chx1 (0x410) the read-only box.
HWND ChooserControl(HWND chooser, int id, const wchar_t* windowClass);

// A window's outer place on the screen: left, top, right, bottom.
using Place = std::array<LONG, 4>;
Place PlaceOf(HWND window);
// Where a window of `box`'s size stands centred over `owner`'s frame, kept
// within the work area of the owner's monitor.
Place CentredPlace(HWND box, HWND owner);

// The table line of the sample record and the data line it becomes.
inline constexpr const char* kSampleTableLine = "1 101 7 12 5 1 0 10.5 2.25 0.333 0.0125 -1.25 3 0 0 14.9";
inline constexpr const char* kSampleDataLine =
    "  1101         12 510 10500  2250   333    13 -1249  3000     0     0 14   ";
inline constexpr const char* kMainBoxHeader = "U 1        Main Box  ";

// Writes reinf.prn with CR LF line ends into `folder`.
void WriteTable(const std::filesystem::path& folder, const std::vector<std::string>& lines);
// The bytes of a rebar input file: the description line (bytes as the file
// holds them), then `lines`, CR LF.
std::string RebarFile(const std::string& descriptionBytes, const std::vector<std::string>& lines);

}  // namespace testing_support
