// The Windows window's About box: its texts and controls, where it opens,
// how it closes, and that the main window, its menu and its shortcut keys
// take no input while it is open.
#include <gtest/gtest.h>

#include "about_dialog.h"
#include "conversion_view.h"
#include "resource.h"
#include "win32_test_support.h"

namespace {

using namespace testing_support;

HWND Frame(TestApp& app) { return app.MainWindow()->GetSafeHwnd(); }

class AboutBox : public ::testing::Test {
protected:
    AboutBox() : m_app(StartApp()) {}

    // Opens the box from the Help menu and runs `whileOpen` inside it.
    bool WithAboutBox(const std::function<void(HWND)>& whileOpen) {
        return WhileModalOpen(
            [&] {
                ::PostMessageW(Frame(*m_app), WM_COMMAND, ID_APP_ABOUT, 0);
                m_app->Pump();
            },
            whileOpen);
    }

    // Declared before m_app, so the folder is there before the application starts and goes only
    // after it has ended.
    WorkFolder m_dir;
    std::unique_ptr<TestApp> m_app;
};

// A key as the keyboard sends it to the box, which its own loop takes.
void PostKey(HWND target, UINT key, bool alt) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    // 0x80 marks a key as down in this thread's key table. Posted messages leave that table alone,
    // so Alt is set in it by hand for code that asks for the key state.
    keys[VK_MENU] = keys[VK_LMENU] = alt ? 0x80 : 0;
    ::SetKeyboardState(keys);
    // Bit 0 is the repeat count of one, bits 16 to 23 hold the scan code and bit 29 says that Alt
    // is held. With Alt, F4 at scan code 0x3E gives 0x203E0001; the key-up message adds bits 30
    // and 31, for a key that was down and is let go.
    const LPARAM down = 1 | (static_cast<LPARAM>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16) | (alt ? 1 << 29 : 0);
    ::PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, down);
    ::PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, key, down | (LPARAM(3) << 30));
}

// Undoes what PostKey and the Ctrl+N test leave in the key table. Call it once the box has closed:
// the posted keys must still find Alt or Ctrl down when the box's loop takes them, and later
// typing must not.
void ReleaseKeys() {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_MENU] = keys[VK_LMENU] = keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
    ::SetKeyboardState(keys);
}

TEST_F(AboutBox, ShowsItsTextsAtItsTemplatePlaceOverTheClientArea) {
    // The second round shows that closing the box leaves nothing behind that changes the next one.
    for (int opening = 0; opening < 2; ++opening) {
        const bool opened = WithAboutBox([&](HWND box) {
            EXPECT_EQ(Text(box), L"About Quildor");
            EXPECT_EQ(::GetWindow(box, GW_OWNER), Frame(*m_app));
            // Not centred: the template's place from the main window's client
            // area's corner, as the dialog manager places a box (its own
            // client area there, its frame round it).
            POINT origin{0, 0};
            ::ClientToScreen(Frame(*m_app), &origin);
            // Left, top, right and bottom in dialog units: the edges are mapped, then subtracted
            // to get the size. With a horizontal base unit of 6 pixels, 34 becomes 51 and 251
            // becomes 377, a width of 326.
            RECT place = {34, 22, 34 + 217, 22 + 64};
            ::MapDialogRect(box, &place);
            POINT corner{0, 0};
            ::ClientToScreen(box, &corner);
            EXPECT_EQ(corner.x, origin.x + place.left);
            EXPECT_EQ(corner.y, origin.y + place.top);
            RECT client{};
            ::GetClientRect(box, &client);
            EXPECT_EQ(client.right, place.right - place.left);
            EXPECT_EQ(client.bottom, place.bottom - place.top);

            HWND control = ::GetWindow(box, GW_CHILD);
            ASSERT_TRUE(control);
            // The icon IDR_MAIN at its own size.
            EXPECT_TRUE(::SendMessageW(control, STM_GETICON, 0, 0));
            RECT icon{};
            ::GetWindowRect(control, &icon);
            EXPECT_EQ(icon.right - icon.left, 32);
            EXPECT_EQ(icon.bottom - icon.top, 32);
            control = ::GetWindow(control, GW_HWNDNEXT);
            EXPECT_EQ(Text(control), L"Quildorv Application Version 2.2");
            control = ::GetWindow(control, GW_HWNDNEXT);
            EXPECT_EQ(::GetDlgCtrlID(control), IDOK);
            EXPECT_EQ(Text(control), L"OK");
            // The button type is a number in the low style bits, not a flag of its own, so it is
            // masked out and compared whole.
            EXPECT_EQ(::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
            EXPECT_EQ(::GetFocus(), control);
            control = ::GetWindow(control, GW_HWNDNEXT);
            EXPECT_EQ(Text(control), L"Program Converts Mathcad Rebar output for use in MicroStation Rebar program");
            EXPECT_FALSE(::GetWindow(control, GW_HWNDNEXT));
        });
        EXPECT_TRUE(opened);
    }
}

TEST_F(AboutBox, OkEnterEscapeTheCloseButtonAndAltF4CloseIt) {
    const struct {
        const char* way;
        INT_PTR result;
    } ways[] = {{"OK", IDOK}, {"Enter", IDOK}, {"Escape", IDCANCEL}, {"close button", IDCANCEL}, {"Alt+F4", IDCANCEL}};
    const HWND description = m_app->View()->GetDlgItem(IDC_DESCRIPTION);
    ::SetFocus(description);
    TypeText(*m_app, L"kept");
    for (const auto& c : ways) {
        INT_PTR result = 0;
        const bool opened = WhileModalOpen(
            [&] {
                // Run directly, not from the menu as in WithAboutBox, because only here can the
                // value DoModal returns be read.
                CAboutDialog about;
                result = about.DoModal();
            },
            [&](HWND box) {
                const HWND ok = ::GetDlgItem(box, IDOK);
                // As a string_view, == compares the characters; on two const char pointers it
                // would compare addresses.
                const std::string_view way = c.way;
                if (way == "OK")
                    ::PostMessageW(ok, BM_CLICK, 0, 0);
                else if (way == "Enter")
                    PostKey(ok, VK_RETURN, false);
                else if (way == "Escape")
                    PostKey(ok, VK_ESCAPE, false);
                else if (way == "close button")
                    ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
                else
                    PostKey(ok, VK_F4, true);
            });
        ReleaseKeys();
        m_app->Pump();
        EXPECT_TRUE(opened) << c.way;
        EXPECT_EQ(result, c.result) << c.way;
        EXPECT_TRUE(::IsWindowEnabled(Frame(*m_app))) << c.way;
        EXPECT_EQ(::GetActiveWindow(), Frame(*m_app)) << c.way;
        EXPECT_EQ(Text(description), L"kept") << c.way;
        EXPECT_FALSE(m_app->HasEnded()) << c.way;
    }
}

TEST_F(AboutBox, TheMainWindowAndItsShortcutKeysTakeNoInputMeanwhile) {
    const HWND description = m_app->View()->GetDlgItem(IDC_DESCRIPTION);
    ::SetFocus(description);
    TypeText(*m_app, L"typed");
    const bool opened = WithAboutBox([&](HWND box) {
        EXPECT_FALSE(::IsWindowEnabled(Frame(*m_app)));
        // Ctrl+N, which would show the form's members again, goes to the box.
        BYTE keys[256];
        ::GetKeyboardState(keys);
        // Shortcut lookup reads Ctrl from the key table, not from the message. The box's IDCANCEL
        // is posted last, so both N messages are taken before it closes.
        keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
        ::SetKeyboardState(keys);
        ::PostMessageW(::GetDlgItem(box, IDOK), WM_KEYDOWN, 'N', 1);
        ::PostMessageW(::GetDlgItem(box, IDOK), WM_KEYUP, 'N', 1 | (LPARAM(3) << 30));
        ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    });
    ReleaseKeys();
    m_app->Pump();
    EXPECT_TRUE(opened);
    // Showing the members again would have put the untaken text back to the empty description.
    EXPECT_EQ(Text(description), L"typed");
    EXPECT_FALSE(m_app->HasEnded());
}

}  // namespace
