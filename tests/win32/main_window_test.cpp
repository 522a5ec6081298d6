// The Windows window's main window: size and place, style, title, menu and
// icon, the shortcut table, the document commands, the close paths, the
// system's message boxes, and start-up that cannot make the window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "conversion_view.h"
#include "display_scale.h"
#include "document.h"
#include "message_service.h"
#include "window_rules.h"
#include "quildor/file_failure.h"
#include "quildor/wide_text.h"
#include "resource.h"
#include "test_files.h"
#include "win32_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using quildor::testing::ListFolder;
using quildor::testing::ReadFile;
using quildor::testing::WriteFile;

// The form's controls are children of the view, not of the frame, so they are looked up there by
// the ids of resource.h.
HWND Control(TestApp& app, int id) { return app.View()->GetDlgItem(id); }
HWND Frame(TestApp& app) { return app.MainWindow()->GetSafeHwnd(); }

// The command is posted and not sent, so it comes in through the message loop that Pump runs. When
// it returns, the command has been handled, and after ID_APP_EXIT the window is gone.
void Command(TestApp& app, int command) {
    // As a menu item or a shortcut key sends it.
    ::PostMessageW(Frame(app), WM_COMMAND, static_cast<WPARAM>(command), 0);
    app.Pump();
}

// googletest builds a new fixture object for each test, so each test gets its own WorkFolder
// before its body starts the program.
class MainWindow : public ::testing::Test {
protected:
    WorkFolder m_dir;
};

// One row pairs a screen font height with the outer width and height of the window that must
// follow from it, in pixels.
struct SizeCase {
    int fontHeight;
    int width, height;
};

TEST_F(MainWindow, ItsSizeFollowsTheScreenFontAndItOpensAt100_100) {
    // The rows stand on both sides of the step: 17 still gives 400 by 250, 18 already gives 480 by
    // 300. A limit that is off by one fails in one of these two rows.
    const SizeCase cases[] = {{13, 400, 250}, {17, 400, 250}, {18, 480, 300}, {25, 480, 300}};
    for (const SizeCase& c : cases) {
        // The height must be in force before StartApp, because the window gets its size as it is
        // made. Being declared first, it also outlives the app of its pass.
        ScopedFontHeight height(c.fontHeight);
        auto app = StartApp();
        RECT place{};
        ::GetWindowRect(Frame(*app), &place);
        EXPECT_EQ(place.left, 100) << c.fontHeight;
        EXPECT_EQ(place.top, 100) << c.fontHeight;
        EXPECT_EQ(place.right - place.left, c.width) << c.fontHeight;
        EXPECT_EQ(place.bottom - place.top, c.height) << c.fontHeight;
    }
}

TEST_F(MainWindow, TheScreenFontIsTheSystemsOwn) {
    const HDC screen = ::GetDC(nullptr);
    // The screen's device context is fresh and no font is selected into it, so the metrics are
    // those of its default font. Ascent plus descent is the height of a character cell; the
    // external leading between lines is not part of it.
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen, &metrics);
    ::ReleaseDC(nullptr, screen);
    EXPECT_EQ(CMainFrame::ScreenFontHeight(), metrics.tmAscent + metrics.tmDescent);
}

// The form shows no scroll bar and every one of its controls lies inside the
// main window's client area; the sizes are printed for the record.
void ExpectWholeForm(TestApp& app, UINT dpi) {
    const HWND frame = Frame(app);
    const HWND form = app.View()->GetSafeHwnd();
    EXPECT_FALSE(::GetWindowLongW(form, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) << dpi;
    // GetClientRect answers in client coordinates, with the top left at 0,0, while GetWindowRect
    // answers in screen coordinates. Mapping the rectangle as two points to the screen makes it
    // comparable with the places of the controls below.
    RECT client{};
    ::GetClientRect(frame, &client);
    ::MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&client), 2);
    // The count keeps the loop honest: with no controls at all it would compare nothing and pass.
    // A control added to the form or taken from it needs a new number in the check after the loop.
    int controls = 0;
    for (HWND control = ::GetWindow(form, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
        RECT place{};
        ::GetWindowRect(control, &place);
        // The edges may touch: a control whose right or bottom equals that of the client area is
        // still wholly in view, since both rectangles leave out their last edge. A failure names
        // the scale and the control's id.
        EXPECT_GE(place.left, client.left) << dpi << " " << ::GetDlgCtrlID(control);
        EXPECT_GE(place.top, client.top) << dpi << " " << ::GetDlgCtrlID(control);
        EXPECT_LE(place.right, client.right) << dpi << " " << ::GetDlgCtrlID(control);
        EXPECT_LE(place.bottom, client.bottom) << dpi << " " << ::GetDlgCtrlID(control);
        ++controls;
    }
    EXPECT_EQ(controls, 8) << dpi;
    RECT window{};
    ::GetWindowRect(frame, &window);
    // The extent is only printed, not checked, so that the form's own size can be read beside the
    // room it has.
    const SIZE extent = app.View()->Extent();
    std::printf("at %u dpi: window %ld x %ld, client %ld x %ld, form %ld x %ld\n", dpi, window.right - window.left,
                window.bottom - window.top, client.right - client.left, client.bottom - client.top, extent.cx,
                extent.cy);
}

// A move to a monitor of this scale, as Windows tells it: the new scale and
// the window's rectangle scaled to it.
void MoveToScale(TestApp& app, UINT from, UINT to) {
    RECT window{};
    ::GetWindowRect(Frame(app), &window);
    // The top left corner stays and only the size is scaled. From 96 to 120 a window of 400 by 250
    // becomes 500 by 313, as MulDiv rounds 312.5 up. The rectangle lives on this stack frame and
    // travels by pointer, so the message has to be sent; a posted one would be read after the
    // function had returned.
    RECT suggested{window.left, window.top,
                   window.left + ::MulDiv(window.right - window.left, static_cast<int>(to), static_cast<int>(from)),
                   window.top + ::MulDiv(window.bottom - window.top, static_cast<int>(to), static_cast<int>(from))};
    ::SendMessageW(Frame(app), WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    app.Pump();
}

// At the scale that the test's display has (QUILDOR_TEST_DPI names it where
// it was set for the test), then at each other scale after a move there.
TEST_F(MainWindow, TheWholeFormIsInViewAtEachScale) {
    auto app = StartApp();
    const HWND frame = Frame(*app);
    // The scale is asked of the window itself, so the test runs on a display of any scale; the
    // later moves start from this value.
    const UINT opened = quildor::shell::WindowDpi(frame);
    if (const char* asked = std::getenv("QUILDOR_TEST_DPI")) {
        EXPECT_EQ(opened, std::strtoul(asked, nullptr, 10));
    }
    RECT first{};
    ::GetWindowRect(frame, &first);
    EXPECT_EQ(first.left, 100);
    EXPECT_EQ(first.top, 100);
    // A fixed size is known only for 96 dpi. At another scale the test asks just that the whole
    // form fits.
    if (opened == 96) {
        EXPECT_EQ(first.right - first.left, 400);
        EXPECT_EQ(first.bottom - first.top, 250);
    }
    ExpectWholeForm(*app, opened);
    UINT at = opened;
    // The list ends with the opening scale, so the window finishes where it began. Opened at 96,
    // it skips the first entry and goes 120, 144, 192, 96; opened at 192, it goes 96, 120, 144,
    // 192 and skips the last, being there already.
    for (UINT dpi : {96u, 120u, 144u, 192u, opened}) {
        if (dpi == at) continue;
        MoveToScale(*app, at, dpi);
        at = dpi;
        ExpectWholeForm(*app, dpi);
    }
    // Back where it opened, it is as it opened.
    RECT back{};
    ::GetWindowRect(frame, &back);
    // Rounding must not pile up over the moves. A window that opened 250 high at 96 dpi and just
    // took each suggested rectangle would go 313, 376, 501 and come back as 251, which fails here.
    EXPECT_EQ(back.right - back.left, first.right - first.left);
    EXPECT_EQ(back.bottom - back.top, first.bottom - first.top);
}

TEST_F(MainWindow, TheWindowIsFixedWithTitleIconMenuAndCloseButtonOnly) {
    auto app = StartApp();
    const HWND frame = Frame(*app);
    const LONG style = ::GetWindowLongW(frame, GWL_STYLE);
    // Both sides are compared as whole masks, because a plain test for non-zero would pass with
    // only one of the two bits set.
    EXPECT_EQ(style & (WS_BORDER | WS_SYSMENU), WS_BORDER | WS_SYSMENU);
    // WS_CAPTION is two bits, one of them WS_BORDER, so a window with only a border would pass a
    // test for non-zero.
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);  // Windows gives it the title bar
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_POPUP | WS_CHILD));
    EXPECT_TRUE(::GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_EQ(Text(frame), kTitle);
    // The icons are read from the window class, so they have to be set when the class is
    // registered; an icon given to the window alone with WM_SETICON would not be seen here.
    EXPECT_TRUE(::GetClassLongPtrW(frame, GCLP_HICON));
    EXPECT_TRUE(::GetClassLongPtrW(frame, GCLP_HICONSM));
    // The window menu has Move and Close.
    const HMENU system = ::GetSystemMenu(frame, FALSE);
    ASSERT_TRUE(system);
    // GetMenuState answers -1 for an item that is not in the menu, so this asks whether the item
    // exists, not whether it is enabled.
    EXPECT_NE(::GetMenuState(system, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_NE(::GetMenuState(system, SC_MOVE, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(MainWindow, TheMenuHoldsExitAndAbout) {
    auto app = StartApp();
    const HMENU bar = ::GetMenu(Frame(*app));
    ASSERT_TRUE(bar);
    ASSERT_EQ(::GetMenuItemCount(bar), 2);
    // The text comes back with its ampersands, so the comparisons below cover the mnemonic letters
    // too, such as the x that Alt+F then X relies on.
    const auto text = [](HMENU menu, UINT position) {
        wchar_t buffer[64] = {};
        ::GetMenuStringW(menu, position, buffer, 64, MF_BYPOSITION);
        return std::wstring(buffer);
    };
    const struct {
        const wchar_t* menu;
        const wchar_t* item;
        int command;
    } expected[] = {{L"&File", L"E&xit", ID_APP_EXIT}, {L"&Help", L"&About Quildor...", ID_APP_ABOUT}};
    for (UINT i = 0; i < 2; ++i) {
        EXPECT_EQ(text(bar, i), expected[i].menu);
        const HMENU popup = ::GetSubMenu(bar, static_cast<int>(i));
        ASSERT_TRUE(popup);
        ASSERT_EQ(::GetMenuItemCount(popup), 1);
        EXPECT_EQ(text(popup, 0), expected[i].item);
        EXPECT_EQ(static_cast<int>(::GetMenuItemID(popup, 0)), expected[i].command);
        // A missing item would give -1, which has all these bits set and so fails as well.
        EXPECT_FALSE(::GetMenuState(popup, 0, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR));
    }
}

TEST_F(MainWindow, TheTitleStaysAfterNewAndOpen) {
    WriteFile(m_dir / "notes.txt", "kept\n");
    ChooserScript chooser;
    // The answer is queued before the program starts, ready for the Ctrl+O below; no real chooser
    // is shown in this test.
    chooser.Answer(m_dir / "notes.txt");
    auto app = StartApp();
    // The document has a title of its own, which follows the file, while the window's title must
    // stay the same throughout.
    EXPECT_EQ(app->Document()->GetTitle(), L"Quildo");
    PressKey(*app, 'O', kCtrl);
    EXPECT_EQ(Text(Frame(*app)), kTitle);
    EXPECT_EQ(app->Document()->GetPathName(), (m_dir / "notes.txt").wstring());
    EXPECT_EQ(app->Document()->GetTitle(), L"notes.txt");
    PressKey(*app, 'N', kCtrl);
    EXPECT_EQ(Text(Frame(*app)), kTitle);
    EXPECT_EQ(app->Document()->GetTitle(), L"Quildo");
    EXPECT_TRUE(app->Document()->GetPathName().empty());
    RECT place{};
    ::GetWindowRect(Frame(*app), &place);
    EXPECT_EQ(place.left, 100);
    EXPECT_EQ(place.top, 100);
}

TEST_F(MainWindow, NewShowsTheStoredValuesAgainEvenFromAnEditBox) {
    auto app = StartApp();
    const HWND target = Control(*app, IDC_TARGET_FILE);
    const HWND description = Control(*app, IDC_DESCRIPTION);
    ::SetFocus(description);
    // The text is only in the edit box when New comes. New has to write the boxes anew even where
    // the stored value has not changed, or this text would stay.
    TypeText(*app, L"typed, never taken");
    ::SetFocus(target);
    ::SendMessageW(target, EM_SETSEL, 0, -1);
    // The whole text was selected just before, so typing replaces the default name instead of
    // adding to it.
    TypeText(*app, L"other.inp");
    EXPECT_EQ(Text(target), L"other.inp");

    PressKey(*app, 'N', kCtrl);

    EXPECT_EQ(Text(target), L"reinf.inp");
    EXPECT_EQ(Text(description), L"");
    // The view's stored value is checked besides the box, since New must show that value and not
    // take over the typed one.
    EXPECT_EQ(app->View()->m_strTargetFile, "reinf.inp");
}

TEST_F(MainWindow, OpenAsksItsOwnChooserAndCancelChangesNothing) {
    ChooserScript chooser;
    // An empty answer stands for Cancel.
    chooser.Answer(std::nullopt);
    auto app = StartApp();
    const HWND description = Control(*app, IDC_DESCRIPTION);
    ::SetFocus(description);
    TypeText(*app, L"still here");
    PressKey(*app, 'O', kCtrl);
    // This one stops the test on failure, because the next line takes the first call.
    ASSERT_EQ(chooser.calls.size(), 1u);
    const ChooserCall& asked = chooser.calls[0];
    EXPECT_EQ(asked.owner, Frame(*app));
    EXPECT_EQ(asked.title, std::optional<std::wstring>(L"Open"));
    EXPECT_EQ(asked.filter, L"All Files (*.*)|*.*|");
    // The flags are compared as a whole, so one flag more fails just as one too few does.
    EXPECT_EQ(asked.flags, static_cast<DWORD>(OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST));
    EXPECT_EQ(Text(description), L"still here");
    EXPECT_EQ(app->Document()->GetTitle(), L"Quildo");
}

TEST_F(MainWindow, OpenRunsWindowsOwnChooserWithItsSettings) {
    auto app = StartApp();
    std::vector<std::wstring> types;
    // It starts as true so that the check below fails if the chooser never opened and the second
    // function never ran.
    bool readOnlyShown = true;
    Place place{};
    Place centred{};
    // With no ChooserScript here the real dialog comes up, and the key press does not return until
    // it closes. The second function therefore looks at the dialog while it is open, stores what
    // it finds and ends by posting Cancel; without that the test would hang in the modal loop. The
    // checks on the stored values follow once the dialog is gone.
    const bool opened = WhileModalOpen([&] { PressKey(*app, 'O', kCtrl); },
                                       [&](HWND chooser) {
                                           EXPECT_EQ(Text(chooser), L"Open");
                                           EXPECT_EQ(::GetWindow(chooser, GW_OWNER), Frame(*app));
                                           place = PlaceOf(chooser);
                                           centred = CentredPlace(chooser, Frame(*app));
                                           const HWND type = ChooserControl(chooser, 0x470, L"ComboBox");
                                           // Without the box the count is 0 and the list stays
                                           // empty, so the comparison below reports it.
                                           const LRESULT count = type ? ::SendMessageW(type, CB_GETCOUNT, 0, 0) : 0;
                                           for (LRESULT i = 0; i < count; ++i) {
                                               wchar_t entry[64] = {};
                                               ::SendMessageW(type, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                                              reinterpret_cast<LPARAM>(entry));
                                               types.push_back(entry);
                                           }
                                           const HWND readOnly = ChooserControl(chooser, 0x410, L"Button");
                                           // A check box that is missing and one that is hidden
                                           // both count as not shown.
                                           readOnlyShown = readOnly && ::IsWindowVisible(readOnly);
                                           ::PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
                                       });
    EXPECT_TRUE(opened);
    EXPECT_EQ(types, std::vector<std::wstring>{L"All Files (*.*)"});
    EXPECT_FALSE(readOnlyShown);
    // Windows itself would open it at the window's top-left corner.
    EXPECT_EQ(place, centred);
    EXPECT_EQ(app->Document()->GetTitle(), L"Quildo");
    // A modal dialog disables its owner while it is open; the window must take input again
    // afterwards.
    EXPECT_TRUE(::IsWindowEnabled(Frame(*app)));
}

TEST_F(MainWindow, OpenOfAChosenFileRenewsTheFormWithoutTouchingTheFile) {
    quildor::testing::TempDir elsewhere;
    const fs::path path = elsewhere / "picked.dat";
    WriteFile(path, "contents\r\n");
    // The time is taken before the program starts, so a rewrite with the same contents would still
    // show as a later time.
    const auto written = fs::last_write_time(path);
    ChooserScript chooser;
    // Two answers, one for each Ctrl+O below; the second names the file that is already open.
    chooser.Answer(path);
    chooser.Answer(path);
    auto app = StartApp();
    const HWND description = Control(*app, IDC_DESCRIPTION);
    ::SetFocus(description);
    TypeText(*app, L"typed");
    PressKey(*app, 'O', kCtrl);
    EXPECT_EQ(Text(description), L"");
    EXPECT_EQ(ReadFile(path), "contents\r\n");
    EXPECT_EQ(fs::last_write_time(path), written);
    // The open chooser leaves the picked file's folder current.
    EXPECT_EQ(fs::current_path(), elsewhere.path());

    // The same file again only brings the window to the front.
    ::SetFocus(description);
    TypeText(*app, L"typed again");
    PressKey(*app, 'O', kCtrl);
    EXPECT_EQ(Text(description), L"typed again");
    EXPECT_EQ(ListFolder(elsewhere.path()), "picked.dat");
}

TEST_F(MainWindow, OpenOfAFileThatCannotBeReadSaysSoAndKeepsTheForm) {
    ChooserScript chooser;
    // The file is never made. The scripted chooser returns the path without the real dialog's test
    // that the file exists, so the failure comes from opening the document.
    const fs::path gone = m_dir / "gone.dat";
    chooser.Answer(gone);
    MessageRecorder recorder;
    auto app = StartApp();
    const HWND description = Control(*app, IDC_DESCRIPTION);
    ::SetFocus(description);
    TypeText(*app, L"kept");
    PressKey(*app, 'O', kCtrl);
    // The whole list is compared, so a second message would fail too; it also makes sure that
    // there is a first box to look at.
    EXPECT_EQ(recorder.Texts(), std::vector<std::wstring>{gone.wstring() + L" was not found."});
    EXPECT_EQ(recorder.boxes[0].caption, kAppTitle);
    EXPECT_EQ(Text(description), L"kept");
    EXPECT_TRUE(app->Document()->GetPathName().empty());
    EXPECT_FALSE(app->HasEnded());
}

TEST_F(MainWindow, SaveWritesNothing) {
    MessageRecorder recorder;
    ChooserScript chooser;
    auto app = StartApp();
    // The key goes once to an edit box and once to the frame, as the shortcut has to be caught
    // whichever window it is meant for.
    PressKey(*app, 'S', kCtrl, Control(*app, IDC_TARGET_FILE));
    PressKey(*app, 'S', kCtrl, Frame(*app));
    EXPECT_EQ(ListFolder(m_dir.path()), "");
    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_TRUE(chooser.calls.empty());
    EXPECT_FALSE(app->HasEnded());
}

// One key with the modifiers held during it; the name only labels a failure.
struct KeyCase {
    const char* name;
    UINT key;
    unsigned modifiers;
};

TEST_F(MainWindow, TheShortcutTableSwallowsTheEditKeysBeforeTheBoxSeesThem) {
    const KeyCase cases[] = {
        {"Ctrl+C", 'C', kCtrl},
        {"Ctrl+X", 'X', kCtrl},
        {"Ctrl+V", 'V', kCtrl},
        {"Ctrl+Z", 'Z', kCtrl},
        {"Alt+Backspace", VK_BACK, kAlt},
        {"Shift+Delete", VK_DELETE, kShift},
        {"Ctrl+Insert", VK_INSERT, kCtrl},
        {"Shift+Insert", VK_INSERT, kShift},
        {"F6", VK_F6, kNone},
        {"Shift+F6", VK_F6, kShift},
        {"F1", VK_F1, kNone},
        {"Ctrl+S", 'S', kCtrl},
    };
    for (const KeyCase& c : cases) {
        MessageRecorder recorder;
        ChooserScript chooser;
        // Each key gets a fresh program, so the text, selection and undo state left by one case
        // cannot hide a fault in the next.
        auto app = StartApp();
        const HWND description = Control(*app, IDC_DESCRIPTION);
        ::SetFocus(description);
        TypeText(*app, L"abc");
        TypeText(*app, L"d");                          // an undo step to take back
        ::SendMessageW(description, EM_SETSEL, 1, 3);  // "bc" selected
        // The clipboard text differs from the selected "bc", so each edit key would leave a trace:
        // a copy changes the clipboard, a cut also leaves "ad", a paste puts the clipboard text
        // between "a" and "d", and an undo changes "abcd".
        SetClipboardText(L"on the clipboard");

        PressKey(*app, c.key, c.modifiers);

        EXPECT_EQ(ClipboardText(), L"on the clipboard") << c.name;
        EXPECT_EQ(Text(description), L"abcd") << c.name;
        DWORD start = 0, end = 0;
        ::SendMessageW(description, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 1u) << c.name;
        EXPECT_EQ(end, 3u) << c.name;
        // This is for F6 and Shift+F6 above all, which must not move the focus away from the box.
        EXPECT_EQ(::GetFocus(), description) << c.name;
        EXPECT_TRUE(recorder.boxes.empty()) << c.name;
        EXPECT_TRUE(chooser.calls.empty()) << c.name;
        EXPECT_FALSE(app->HasEnded()) << c.name;
    }
}

TEST_F(MainWindow, KeysThatAreNoShortcutsReachTheBox) {
    auto app = StartApp();
    const HWND description = Control(*app, IDC_DESCRIPTION);
    ::SetFocus(description);
    TypeText(*app, L"abcd");
    // Shift+Home selects to the start; Delete, not in the table without
    // Shift, deletes the selection.
    PressKey(*app, VK_HOME, kShift);
    // The one check below covers both keys: had Shift+Home selected nothing and left the caret at
    // the end, Delete would have had nothing to remove and "abcd" would remain.
    PressKey(*app, VK_DELETE);
    EXPECT_EQ(Text(description), L"");
}

TEST_F(MainWindow, EveryClosePathEndsTheLoopWithZeroAskingNothing) {
    const char* paths[] = {"File > Exit", "Alt+F then X",          "close button",
                           "Alt+F4",      "Alt+F4 in an edit box", "end of session"};
    for (const char* path : paths) {
        WorkFolder dir;
        MessageRecorder recorder;
        auto app = StartApp();
        // The handle is kept from the start, because the window it names must be tested after the
        // program has ended.
        const HWND frame = Frame(*app);
        const HWND description = Control(*app, IDC_DESCRIPTION);
        ::SetFocus(description);
        // The form holds changed text when it is closed, so a question about saving it would show
        // up in the recorder.
        TypeText(*app, L"unsaved text");

        // A string_view compares the characters; comparing the plain pointers would compare
        // addresses.
        const std::string_view take = path;
        if (take == "File > Exit") {
            Command(*app, ID_APP_EXIT);
        } else if (take == "Alt+F then X") {
            // The menu by its mnemonics, the second key while it is open.
            const bool opened = WhileOpen(
                kMenuClass, [&] { PressKey(*app, 'F', kAlt); },
                [&](HWND) {
                    // Alt may still count as held from Alt+F, so all key states are cleared before
                    // X is posted. The open menu then takes it as a plain mnemonic. Bits 30 and 31
                    // in the second message mark the release of a key that was down.
                    BYTE keys[256] = {};
                    ::SetKeyboardState(keys);
                    ::PostMessageW(frame, WM_KEYDOWN, 'X', 1);
                    ::PostMessageW(frame, WM_KEYUP, 'X', 1 | (LPARAM(3) << 30));
                });
            EXPECT_TRUE(opened);
            // Choosing the item only leaves its command in the queue; this handles it.
            app->Pump();
        } else if (take == "close button") {
            ::PostMessageW(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
            app->Pump();
        } else if (take == "Alt+F4") {
            PressKey(*app, VK_F4, kAlt, frame);
        } else if (take == "Alt+F4 in an edit box") {
            PressKey(*app, VK_F4, kAlt, description);
        } else {
            // The query is sent because its answer counts: non-zero agrees to the end of the
            // session. The message that follows then tells the window that the session is ending.
            EXPECT_TRUE(::SendMessageW(frame, WM_QUERYENDSESSION, 0, 0));
            ::SendMessageW(frame, WM_ENDSESSION, TRUE, 0);
            app->Pump();
        }

        EXPECT_TRUE(app->HasEnded()) << path;
        // An optional with 0 in it differs from an empty one, so this fails both for a loop that
        // has not ended and for another exit code.
        EXPECT_EQ(app->LoopEnd(), std::optional<int>(0)) << path;
        EXPECT_FALSE(::IsWindow(frame)) << path;
        EXPECT_TRUE(recorder.boxes.empty()) << path;
        EXPECT_EQ(ListFolder(dir.path()), "") << path;
    }
}

// The box of this thread's MessageBoxW, as the user sees it.
struct ShownBox {
    std::wstring caption;
    std::wstring text;
    HWND owner = nullptr;
    bool ownerEnabled = true;
    HICON icon = nullptr;
    std::vector<int> buttons;
    Place place{};
    Place centred{};
};

// This has to run while the box is open, as the handles of its parts are gone afterwards. It
// copies what the test needs, apart from the icon, which stays a handle.
ShownBox LookAt(HWND box) {
    ShownBox shown;
    shown.caption = Text(box);
    shown.owner = ::GetWindow(box, GW_OWNER);
    // Without an owner this gives false, the same as for a disabled one, so the owner has to be
    // checked as well.
    shown.ownerEnabled = shown.owner && ::IsWindowEnabled(shown.owner);
    shown.place = PlaceOf(box);
    if (shown.owner) shown.centred = CentredPlace(box, shown.owner);
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        ::GetClassNameW(child, name, 16);
        const LONG style = ::GetWindowLongW(child, GWL_STYLE);
        // Only visible buttons are listed, in the order of the child windows. The class names are
        // compared without regard to case, as Windows treats them.
        if (_wcsicmp(name, L"Button") == 0 && (style & WS_VISIBLE)) shown.buttons.push_back(::GetDlgCtrlID(child));
        // The type of a static control is a number in the low bits of its style, not a flag, hence
        // the mask. The one of type SS_ICON gives the icon; another with text gives the message.
        if (_wcsicmp(name, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON)
            shown.icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
        else if (_wcsicmp(name, L"Static") == 0 && !Text(child).empty())
            shown.text = Text(child);
    }
    return shown;
}

TEST_F(MainWindow, MessageBoxesAreTheSystemsOwnOwnedByTheWindowWithTheirIcons) {
    const struct {
        quildor::MessageIcon asked;
        const wchar_t* icon;
    } cases[] = {{quildor::MessageIcon::None, IDI_EXCLAMATION},
                 {quildor::MessageIcon::Warning, IDI_EXCLAMATION},
                 {quildor::MessageIcon::Stop, IDI_HAND}};
    auto app = StartApp();
    for (const auto& c : cases) {
        ShownBox shown;
        int result = 0;
        // ShowMessage returns only when the box is closed, so the box is read and its OK posted
        // from the second function.
        const bool opened = WhileModalOpen(
            [&] { result = quildor::shell::ShowMessage(std::wstring(L"Target filename must be entered"), c.asked); },
            [&](HWND box) {
                shown = LookAt(box);
                ::PostMessageW(box, WM_COMMAND, IDOK, 0);
            });
        ASSERT_TRUE(opened);
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(shown.caption, kAppTitle);
        EXPECT_EQ(shown.text, L"Target filename must be entered");
        EXPECT_EQ(shown.owner, Frame(*app));
        EXPECT_FALSE(shown.ownerEnabled);
        // For the system's own icons LoadIconW returns a shared handle, the same at each call, so
        // comparing handles is enough.
        EXPECT_EQ(shown.icon, ::LoadIconW(nullptr, c.icon));
        EXPECT_EQ(shown.buttons, std::vector<int>{IDOK});
        // Windows itself would centre it on the screen.
        EXPECT_EQ(shown.place, shown.centred);
        EXPECT_TRUE(::IsWindowEnabled(Frame(*app)));
    }
}

TEST_F(MainWindow, AFailureLeavingACommandIsShownWithItsTextAndTheStopIcon) {
    MessageRecorder recorder;
    auto app = StartApp();
    // RunCommand has to catch what the command throws and pass it to ShowFailure; an exception
    // that got through would fail the test here.
    quildor::form::RunCommand(
        [] { throw quildor::FileFailure(quildor::FileFailure::Cause::DiskFull, "C:\\Jobs\\reinf.inp"); },
        quildor::shell::ShowFailure);
    // A thrown int is no exception class and carries no text, so it stands for any unknown
    // failure, and those are shown as "Out of memory."
    quildor::form::RunCommand([] { throw 7; }, quildor::shell::ShowFailure);
    EXPECT_EQ(recorder.Texts(),
              (std::vector<std::wstring>{L"Disk full while accessing C:\\Jobs\\reinf.inp.", L"Out of memory."}));
    for (const auto& box : recorder.boxes) EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    EXPECT_FALSE(app->HasEnded());
}

class AppWithoutWindow : public TestApp {
protected:
    SingleDocTemplate CreateDocTemplate() override {
        SingleDocTemplate docTemplate = TestApp::CreateDocTemplate();
        // Only the making of the frame is replaced, by one that gives null; the rest of the
        // template is the real one, so start-up runs its normal course up to that step.
        docTemplate.createFrame = [] { return std::unique_ptr<CMainFrame>(); };
        return docTemplate;
    }
};

TEST_F(MainWindow, StartUpThatCannotMakeTheWindowSaysSoAndEnds) {
    MessageRecorder recorder;
    AppWithoutWindow app;
    // Start-up still reports success although there is no window; the failure shows in the message
    // and in the missing main window.
    EXPECT_TRUE(app.InitInstance());
    EXPECT_FALSE(app.MainWindow());
    ASSERT_EQ(recorder.Texts(), std::vector<std::wstring>{L"Failed to create empty document."});
    EXPECT_EQ(recorder.boxes[0].caption, kAppTitle);
    // With no main window there is nothing to own the box.
    EXPECT_EQ(recorder.boxes[0].owner, nullptr);
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
