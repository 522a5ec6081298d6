// Before it writes a table that most likely holds mistakes, the Windows
// window asks whether to convert anyway: Yes writes as ever, No writes
// nothing and keeps the form; Escape and the close box mean No.
#include <gtest/gtest.h>

#include <algorithm>

#include "conversion_view.h"
#include "message_service.h"
#include "quildor/conversion_run.h"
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

const std::wstring kComplete = L"Data Conversion for Vornik use complete";
// MB_DEFBUTTON2 makes the second button the default, which is No in a Yes/No box.
const UINT kQuestion = MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION;

// The click is sent, not posted, so the button's handler has run, with any box it shows, before
// SendMessageW returns and Pump is called.
void Click(TestApp& app, int id) {
    ::SendMessageW(app.View()->GetDlgItem(id), BM_CLICK, 0, 0);
    app.Pump();
}

class TableCheck : public ::testing::Test {
protected:
    // New for each test, as googletest builds a fresh fixture every time.
    WorkFolder m_dir;
};

// The finding for a table line that is just "x": reading stops at column 1, so none of the 16
// fields gets a number. It ends in a newline so that several can be joined into a list.
std::wstring Stray(int line) {
    return L"line " + std::to_wstring(line) +
           L", column 1: reading stopped at 'x': no number starts there; fields 1 to 16 read as 0\n";
}

TEST_F(TableCheck, NoWritesNothingKeepsTheFormAndAsksAgain) {
    struct Case {
        std::vector<std::string> table;
        std::wstring question;
    };
    std::vector<std::string> twelve(12, "x");
    std::wstring listed;
    // The question lists ten findings at most and counts the rest: of twelve faulty lines ten are
    // spelled out, leaving "and 2 more."
    for (int line = 1; line <= 10; ++line) listed += Stray(line);
    // In "1 1O1 7" the letter O stands at column 4. The two numbers before it are kept as fields 1
    // and 2, and from field 3 on everything is 0, the 7 after it included. This case also covers
    // the singular "1 line looks", the other the plural.
    const Case cases[] = {
        {{kSampleTableLine, "1 1O1 7"},
         L"1 line of reinf.prn looks wrong:\n\nline 2, column 4: reading stopped at 'O': no number starts there; "
         L"fields 3 to 16 read as 0\n\nConvert anyway?"},
        {twelve, L"12 lines of reinf.prn look wrong:\n\n" + listed + L"and 2 more.\n\nConvert anyway?"},
    };
    for (const Case& c : cases) {
        WorkFolder dir;
        WriteTable(dir.path(), c.table);
        WriteFile(dir / "reinf.inp", "an older file\r\n");
        // Taken once the table and the older output are in place but before the program starts, so
        // a file added at any later point shows up as a difference.
        const std::string before = ListFolder(dir.path());
        MessageRecorder recorder;
        // Set ahead of the click, because the question is asked and answered while the click is
        // being handled.
        recorder.answer = IDNO;
        auto app = StartApp();
        Click(*app, IDC_CONVERT);

        // Exactly one text, so no message of completion follows a No. Being fatal, it also guards
        // the use of boxes[0] below.
        ASSERT_EQ(recorder.Texts(), std::vector<std::wstring>{c.question});
        EXPECT_EQ(recorder.boxes[0].type, kQuestion);
        EXPECT_EQ(recorder.boxes[0].caption, kAppTitle);
        EXPECT_EQ(recorder.boxes[0].owner, app->MainWindow()->GetSafeHwnd());
        EXPECT_EQ(ReadFile(dir / "reinf.inp"), "an older file\r\n");
        EXPECT_EQ(ListFolder(dir.path()), before);
        EXPECT_EQ(fs::current_path(), dir.path());
        EXPECT_FALSE(app->HasEnded());
        EXPECT_TRUE(::IsWindowVisible(app->MainWindow()->GetSafeHwnd()));

        // The table has not changed, so a second try has to ask again: the No is not remembered.
        Click(*app, IDC_CONVERT);
        EXPECT_EQ(recorder.Texts(), (std::vector<std::wstring>{c.question, c.question}));
        EXPECT_FALSE(app->HasEnded());
    }
}

TEST_F(TableCheck, YesWritesWhatTheCommandLineWritesAndEnds) {
    // Two of the three lines are faulty, the comma in the second and the x at the end of the
    // third, which gives the "2 lines" expected below.
    WriteTable(m_dir.path(), {kSampleTableLine, "1,5 102", "1 103 0 12345 x"});
    // What the run writes without asking, as quildor-convert writes it.
    class Quiet : public quildor::ConversionShell {
    public:
        // The overrides do nothing because only the file written by the run is wanted, not its
        // messages.
        void RefreshFormValues() override {}
        void ShowMessage(const std::string&, quildor::MessageIcon) override {}
        void CloseMainWindow() override {}
    } shell;
    // A folder apart from m_dir, so that the reference run leaves no reinf.inp where the window is
    // going to write its own.
    quildor::testing::TempDir elsewhere;
    const std::string workDir = quildor::testing::Utf8(m_dir.path()), description = "",
                      target = quildor::testing::Utf8(elsewhere / "out.inp");
    // The expected bytes come from the conversion itself and not from a literal, so the test holds
    // the window to the same output even if the format changes.
    ASSERT_EQ(quildor::RunConversion({workDir, description, target}, shell), quildor::ConversionOutcome::Completed);
    const std::string expected = ReadFile(elsewhere / "out.inp");

    MessageRecorder recorder;
    recorder.answer = IDYES;
    auto app = StartApp();
    Click(*app, IDC_CONVERT);

    // The question comes first and the completion message second, each in a box of its own.
    ASSERT_EQ(recorder.boxes.size(), 2u);
    // With start position 0, rfind can match only at the very beginning, so a result of 0 means
    // that the text starts with this line.
    EXPECT_EQ(recorder.boxes[0].text.rfind(L"2 lines of reinf.prn look wrong:", 0), 0u);
    EXPECT_EQ(recorder.boxes[1].text, kComplete);
    EXPECT_EQ(ReadFile(m_dir / "reinf.inp"), expected);
    EXPECT_TRUE(app->HasEnded());
    EXPECT_EQ(app->LoopEnd(), std::optional<int>(0));
}

TEST_F(TableCheck, ATableWithoutMistakesAsksNothing) {
    WriteTable(m_dir.path(), {kSampleTableLine});
    MessageRecorder recorder;
    auto app = StartApp();
    Click(*app, IDC_CONVERT);
    // The completion message alone: a question would have been recorded ahead of it.
    EXPECT_EQ(recorder.Texts(), std::vector<std::wstring>{kComplete});
}

// Windows' own box: No is the default, and Escape and the close box, which
// such a box would not take, answer No; only Yes says yes.
TEST_F(TableCheck, TheBoxAnswersNoUnlessYesIsPressed) {
    auto app = StartApp();
    struct Case {
        const char* name;
        std::function<void(HWND)> answer;
        bool yes;
    };
    // The keys are posted so that the box's message loop fetches them and treats them as dialog
    // keys. Sent directly, they would reach the focused button without passing through that loop.
    const Case cases[] = {
        // The keys as the box's own dialog keys take them.
        {"Enter", [](HWND) { ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_RETURN, 1); }, false},
        {"Escape", [](HWND) { ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1); }, false},
        {"close box", [](HWND box) { ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
        {"No", [](HWND box) { ::SendMessageW(::GetDlgItem(box, IDNO), BM_CLICK, 0, 0); }, false},
        {"Yes", [](HWND box) { ::SendMessageW(::GetDlgItem(box, IDYES), BM_CLICK, 0, 0); }, true},
    };
    // The box's own answer as it ended, so that a box the test had to end
    // itself does not pass for a No.
    int ended = 0;
    // The call returns the presenter it replaces. The wrapper set next passes each request on to
    // it, so the real box still appears, and notes its result in ended.
    const quildor::shell::MessagePresenter standard = quildor::shell::SetMessagePresenter({});
    quildor::shell::SetMessagePresenter(
        [&](const quildor::shell::MessageBoxRequest& request) { return ended = standard(request); });
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a question that never returned an answer
        // cannot pass.
        bool answer = !c.yes;
        // Neither IDYES nor IDNO, so a result left over from the previous case cannot be taken for
        // this one's.
        ended = 0;
        bool closeOffered = false;
        int defaultButton = 0;
        const bool opened =
            WhileModalOpen([&] { answer = quildor::shell::AskYesNo("Convert anyway?"); },
                           [&](HWND box) {
                               const UINT state = ::GetMenuState(::GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND);
                               // GetMenuState returns -1 when the menu lacks the command, so the
                               // close box counts as offered only if it is both present and
                               // enabled.
                               closeOffered = state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
                               // The default button: the one that has the
                               // focus and is drawn as the default.
                               const HWND focus = ::GetFocus();
                               if (::GetParent(focus) == box && (::GetWindowLongW(focus, GWL_STYLE) & BS_DEFPUSHBUTTON))
                                   defaultButton = ::GetDlgCtrlID(focus);
                               // Comes last because it can close the box, after which its menu and
                               // focus could no longer be examined.
                               c.answer(box);
                           });
        ASSERT_TRUE(opened) << c.name;
        EXPECT_EQ(ended, c.yes ? IDYES : IDNO) << c.name;
        EXPECT_EQ(answer, c.yes) << c.name;
        EXPECT_TRUE(closeOffered) << c.name;
        EXPECT_EQ(defaultButton, IDNO) << c.name;
    }
    // The wrapper refers to local variables of this test, so it has to be taken out before they
    // go.
    quildor::shell::SetMessagePresenter({});
}

// Each finding of the question is on one line of Windows' own box.
TEST_F(TableCheck, TheQuestionShowsEachFindingOnOneLine) {
    auto app = StartApp();
    const std::string question =
        "2 lines of REINF.PRN look wrong:\n\n"
        "line 3, column 16: reading stopped at 'O': no number starts there; fields 2 to 16 read as 0\n"
        "line 7, column 22: reading stopped at ',': no number starts there; fields 4 to 16 read as 0\n\n"
        "Convert anyway?";
    int shownLines = 0;
    int textLines = 0;
    bool buttonsInside = false;
    Place boxPlace{};
    Place centred{};
    const bool opened = WhileModalOpen(
        [&] { quildor::shell::AskYesNo(question); },
        [&](HWND box) {
            // 0xFFFF is the id of the message box's text control.
            const HWND text = ::GetDlgItem(box, 0xFFFF);
            const std::wstring shown = Text(text);
            // One more than the number of newlines: the question has five, two of them making
            // blank lines, which gives 6.
            textLines = static_cast<int>(std::count(shown.begin(), shown.end(), L'\n')) + 1;
            RECT place{};
            ::GetClientRect(text, &place);
            const HDC context = ::GetDC(text);
            // The text is measured in the control's own font; the context would otherwise use its
            // default one and wrap at other places.
            const HGDIOBJ before =
                ::SelectObject(context, reinterpret_cast<HFONT>(::SendMessageW(text, WM_GETFONT, 0, 0)));
            TEXTMETRICW metrics{};
            ::GetTextMetricsW(context, &metrics);
            // The width is the control's and the height starts at 0. DT_CALCRECT draws nothing but
            // sets the bottom to the height that the wrapped text needs.
            RECT laid{0, 0, place.right, 0};
            ::DrawTextW(context, shown.c_str(), -1, &laid, DT_EXPANDTABS | DT_NOPREFIX | DT_WORDBREAK | DT_CALCRECT);
            ::SelectObject(context, before);
            ::ReleaseDC(text, context);
            // With a line height of 16, six lines lay out to 96 and give 6; a finding that wrapped
            // would add 16 and give 7.
            shownLines = laid.bottom / metrics.tmHeight;
            RECT client{};
            ::GetClientRect(box, &client);
            buttonsInside = true;
            for (int id : {IDYES, IDNO}) {
                RECT button{};
                ::GetWindowRect(::GetDlgItem(box, id), &button);
                ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&button), 2);
                // The rectangle has been turned from screen to client coordinates as two corner
                // points, so it can be compared with the client area. One button outside is enough
                // to make the result false.
                buttonsInside = buttonsInside && button.left >= 0 && button.top >= 0 && button.right <= client.right &&
                                button.bottom <= client.bottom;
            }
            // Both places are taken while the box is still open, as its window is gone by the time
            // they are compared.
            boxPlace = PlaceOf(box);
            centred = CentredPlace(box, app->MainWindow()->GetSafeHwnd());
            ::SendMessageW(::GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
        });
    // Without this a box that never opened would leave both places at their equal starting values,
    // and the comparison below would pass.
    ASSERT_TRUE(opened);
    // Widened to its longest line, and centred over the window.
    EXPECT_EQ(boxPlace, centred);
    EXPECT_EQ(textLines, 6);
    EXPECT_EQ(shownLines, textLines);
    EXPECT_TRUE(buttonsInside);
}

}  // namespace
