// The Windows window's conversion form: the controls of its template, focus
// and tab order, the type-in limits with the code page's rule, the
// validation of the boxes' values, Browse, Convert Data and where files go, failures inside its
// commands, scrolling.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "conversion_view.h"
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

// The text of the box that reports a successful conversion; tests compare it whole.
const std::wstring kComplete = L"Data Conversion for Vornik use complete";

HWND Control(TestApp& app, int id) { return app.View()->GetDlgItem(id); }

// SendMessageW returns after the button's command has been handled, so a chooser or message box
// opened by it is already closed again. Pump() then deals with what was left in the queue.
void Click(TestApp& app, int id) {
    ::SendMessageW(Control(app, id), BM_CLICK, 0, 0);
    app.Pump();
}

// Setting text this way is not held to the edit box's type-in limit, which lets tests put in texts
// that are too long.
void SetText(TestApp& app, int id, const std::wstring& text) {
    ::SetWindowTextW(Control(app, id), text.c_str());
    app.Pump();
}

// Start and end are positions in UTF-16 units, the end being one past the last selected unit;
// equal values mean a bare caret.
std::pair<DWORD, DWORD> Selection(HWND box) {
    DWORD start = 0, end = 0;
    ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

// The view's string members hold UTF-8, so the expected directory is brought to the same form.
std::string CurrentDirectoryUtf8() { return quildor::testing::Utf8(fs::current_path()); }

class ConversionForm : public ::testing::Test {
protected:
    // Made anew for each test before its body runs. The tests count on it being the current
    // directory when the program starts.
    WorkFolder m_dir;
};

// The controls as the template lays them out, in template order.
struct TemplateControl {
    int id;
    const wchar_t* windowClass;
    // Null where the text depends on the folder of the run, as for the source box; the comparison
    // is then left out.
    const wchar_t* text;
    // In dialog units, not pixels. The right and bottom fields hold width and height until the
    // test adds the left and top to them.
    RECT dlu;  // left, top, width, height
    bool disabled;
};

// The order matters: the test walks the form's children side by side with this table. The id -1
// marks the labels, which share it.
const TemplateControl kFormControls[] = {
    {-1, L"Static", L"Enter Filename for use by Rebar (*.inp)", {5, 36, 129, 8}, false},
    {IDC_TARGET_FILE, L"Edit", L"reinf.inp", {5, 47, 189, 12}, false},
    {IDC_BROWSE, L"Button", L"&Browse", {198, 47, 30, 14}, false},
    {-1, L"Static", L"Rebar Project Description", {4, 64, 100, 10}, false},
    {IDC_DESCRIPTION, L"Edit", L"", {5, 74, 223, 12}, false},
    {IDC_CONVERT, L"Button", L"Con&vert Data", {59, 96, 123, 14}, false},
    {-1, L"Static", L"Filename from Mathcad: Reinf.prn", {5, 7, 107, 8}, false},
    {IDC_SOURCE_FILE, L"Edit", nullptr, {5, 19, 223, 14}, true},
};

TEST_F(ConversionForm, ControlsStandAtTheirTemplatePlacesInTemplateOrder) {
    auto app = StartApp();
    const HWND form = app->View()->GetSafeHwnd();
    ASSERT_TRUE(form);
    EXPECT_EQ(::GetParent(form), app->MainWindow()->GetSafeHwnd());
    const LONG style = ::GetWindowLongW(form, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME));
    // The form fills the client area below the menu bar.
    RECT client{}, formRect{};
    ::GetClientRect(app->MainWindow()->GetSafeHwnd(), &client);
    ::GetWindowRect(form, &formRect);
    // A client rectangle starts at 0, 0, so its right and bottom are its width and height.
    EXPECT_EQ(formRect.right - formRect.left, client.right);
    EXPECT_EQ(formRect.bottom - formRect.top, client.bottom);

    HWND control = ::GetWindow(form, GW_CHILD);
    for (const TemplateControl& expected : kFormControls) {
        ASSERT_TRUE(control);
        wchar_t windowClass[32] = {};
        ::GetClassNameW(control, windowClass, 32);
        EXPECT_EQ(_wcsicmp(windowClass, expected.windowClass), 0) << windowClass;
        // A template keeps a control's id in 16 bits, so a label's -1 can come back as 65535; the
        // cast to short makes it -1 again.
        EXPECT_EQ(static_cast<short>(::GetDlgCtrlID(control)), expected.id);
        if (expected.text) {
            EXPECT_EQ(Text(control), expected.text);
        }
        // Place and size, each in pixels, as the dialog manager makes them.
        RECT place = expected.dlu;
        ::MapDialogRect(form, &place);
        // Width and height were mapped to pixels by themselves and are added only now. Mapping an
        // edge instead, such as 198 + 30 = 228 for Browse, could round to another pixel.
        place.right += place.left;
        place.bottom += place.top;
        // Taken in screen coordinates, then mapped into the form's client area, where the expected
        // place is counted.
        RECT actual{};
        ::GetWindowRect(control, &actual);
        ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, place.left) << Text(control);
        EXPECT_EQ(actual.top, place.top) << Text(control);
        EXPECT_EQ(actual.right, place.right) << Text(control);
        EXPECT_EQ(actual.bottom, place.bottom) << Text(control);
        EXPECT_TRUE(::IsWindowVisible(control));
        EXPECT_EQ(!::IsWindowEnabled(control), expected.disabled);
        if (expected.id == IDC_BROWSE || expected.id == IDC_CONVERT) {
            EXPECT_EQ(::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);  // not a default button
        }
        control = ::GetWindow(control, GW_HWNDNEXT);
    }
    // The table is used up, so a control left over here would be one that the table does not list.
    EXPECT_FALSE(control);
}

TEST_F(ConversionForm, StartShowsTheStoredValuesWithTheFocusInTheTargetBox) {
    auto app = StartApp();
    CQuildorView* view = app->View();
    const std::string directory = CurrentDirectoryUtf8();
    EXPECT_EQ(view->m_szWorkDir, directory);
    // The source name is made from the start directory and a fixed file name; the box must show
    // the same path.
    EXPECT_EQ(view->m_strSourceFile, directory + "\\reinf.prn");
    EXPECT_EQ(Text(Control(*app, IDC_SOURCE_FILE)), quildor::WideFromUtf8(directory + "\\reinf.prn"));
    EXPECT_EQ(Text(Control(*app, IDC_TARGET_FILE)), L"reinf.inp");
    EXPECT_EQ(Text(Control(*app, IDC_DESCRIPTION)), L"");
    EXPECT_EQ(::GetFocus(), Control(*app, IDC_TARGET_FILE));
    // The limits that later tests lean on: 78 for the description and 255 for the target name.
    EXPECT_EQ(::SendMessageW(Control(*app, IDC_DESCRIPTION), EM_GETLIMITTEXT, 0, 0), 78);
    EXPECT_EQ(::SendMessageW(Control(*app, IDC_TARGET_FILE), EM_GETLIMITTEXT, 0, 0), 255);
}

TEST_F(ConversionForm, TabGoesRoundTheTabStopsPassingOverTheSourceBox) {
    auto app = StartApp();
    // The focus starts in the target box, so the fourth Tab comes back to it. The source box is
    // disabled and is passed over on the way.
    const int forward[] = {IDC_BROWSE, IDC_DESCRIPTION, IDC_CONVERT, IDC_TARGET_FILE};
    for (int id : forward) {
        PressKey(*app, VK_TAB);
        EXPECT_EQ(::GetFocus(), Control(*app, id)) << id;
    }
    // Backwards from the target box the round goes to Convert, again past the source box, which
    // stands last in the template.
    PressKey(*app, VK_TAB, kShift);
    EXPECT_EQ(::GetFocus(), Control(*app, IDC_CONVERT));
}

struct TypingCase {
    int id;
    // What is typed over and over: one character, which may take two UTF-16 units.
    std::wstring unit;
    // How many repeats of the unit the box takes, not how many UTF-16 units it holds.
    std::size_t fits;
};

TEST_F(ConversionForm, TypingStopsAtTheLimitsCountedAsTheFieldCountsThem) {
    // The description counts bytes of the code page (1252 here): one each.
    const TypingCase cases[] = {
        {IDC_DESCRIPTION, L"a", 78},       {IDC_DESCRIPTION, L"\u00e9", 78},      {IDC_TARGET_FILE, L"t", 255},
        {IDC_TARGET_FILE, L"\u20ac", 255}, {IDC_TARGET_FILE, L"\U0001F600", 127},  // a pair of units each, never half
                                                                                   // of one
    };
    auto app = StartApp();
    for (const TypingCase& c : cases) {
        const HWND box = Control(*app, c.id);
        SetText(*app, c.id, L"");
        ::SetFocus(box);
        std::wstring typed;
        // Three repeats more than fit, so that the limit is really met: for the pairs 130 are
        // typed and 127 expected.
        for (std::size_t i = 0; i < c.fits + 3; ++i) typed += c.unit;
        TypeText(*app, typed);
        std::wstring expected;
        for (std::size_t i = 0; i < c.fits; ++i) expected += c.unit;
        EXPECT_EQ(Text(box), expected) << c.id;
    }
}

TEST_F(ConversionForm, TheDescriptionRefusesWhatTheCodePageCannotHold) {
    auto app = StartApp();
    const HWND description = Control(*app, IDC_DESCRIPTION);
    const HWND target = Control(*app, IDC_TARGET_FILE);
    ::SetFocus(description);
    // Typing is judged character by character: the Cyrillic letter and the emoji are dropped,
    // while the letters after them still go in.
    TypeText(*app, L"Br\u00fccke \u041c\U0001F600ost");
    EXPECT_EQ(Text(description), L"Br\u00fccke ost");
    // A paste holding one such character goes in not at all.
    SetClipboardText(L" \u041c\u043e\u0441\u0442 7");
    ::SendMessageW(description, WM_PASTE, 0, 0);
    app->Pump();
    // The blank and the 7 in the pasted text would fit the code page, but the paste is refused as
    // a whole.
    EXPECT_EQ(Text(description), L"Br\u00fccke ost");
    // Names take them.
    SetText(*app, IDC_TARGET_FILE, L"");
    ::SetFocus(target);
    TypeText(*app, L"\u041c\U0001F600");
    ::SendMessageW(target, WM_PASTE, 0, 0);
    app->Pump();
    // The target box keeps the typed characters and takes the very paste that the description
    // refused, still on the clipboard.
    EXPECT_EQ(Text(target), L"\u041c\U0001F600 \u041c\u043e\u0441\u0442 7");
}

struct PasteCase {
    const char* name;
    int id;
    std::wstring before;
    // The selection that the paste replaces, in UTF-16 units; equal values put the caret there
    // with nothing selected.
    DWORD selectionStart, selectionEnd;
    std::wstring clipboard;
    std::wstring after;
};

TEST_F(ConversionForm, APasteKeepsTheWholeCharactersThatFit) {
    const std::wstring x70(70, L'x'), x78(78, L'x'), t250(250, L't'), a38(38, L'a'), b38(38, L'b');
    const std::wstring smiley = L"\U0001F600";
    // The room is the limit less the text that stays. With 70 of 78 used, 8 of 10 characters go
    // in; 76 used leaves 2 of XYZ; a selection of 5 in a full box frees 5. At 250 of 255 two pairs
    // take 4 units and a third would need 6. A text already past the limit takes nothing and is
    // not cut.
    const PasteCase cases[] = {
        {"up to the limit", IDC_DESCRIPTION, x70, 70, 70, L"abcdefghij", x70 + L"abcdefgh"},
        {"into the middle", IDC_DESCRIPTION, a38 + b38, 38, 38, L"XYZ", a38 + L"XY" + b38},
        {"over a selection", IDC_DESCRIPTION, x78, 10, 15, L"0123456789",
         x78.substr(0, 10) + L"01234" + x78.substr(15)},
        {"the first line", IDC_DESCRIPTION, L"", 0, 0, L"one\r\ntwo", L"one"},
        {"pairs kept whole", IDC_TARGET_FILE, t250, 250, 250, smiley + smiley + smiley, t250 + smiley + smiley},
        {"full box", IDC_TARGET_FILE, t250 + L"ttttt", 3, 3, L"z", t250 + L"ttttt"},
        {"set past the limit", IDC_DESCRIPTION, x78 + L"xx", 80, 80, L"z", x78 + L"xx"},
    };
    auto app = StartApp();
    for (const PasteCase& c : cases) {
        const HWND box = Control(*app, c.id);
        // The last case starts with 80 characters, which only a text set by the program can reach.
        SetText(*app, c.id, c.before);
        ::SendMessageW(box, EM_SETSEL, c.selectionStart, c.selectionEnd);
        SetClipboardText(c.clipboard);
        // As the edit box's context menu pastes.
        ::SendMessageW(box, WM_PASTE, 0, 0);
        app->Pump();
        EXPECT_EQ(Text(box), c.after) << c.name;
    }
}

struct TakeCase {
    const char* name;
    std::wstring description;
    std::wstring target;
    const wchar_t* message;  // none: both taken
    // The box that must have the focus after a refusal; not read when both texts are taken.
    int focused;
};

TEST_F(ConversionForm, TheTakeChecksTheLengthsInOrderAndStopsAtTheFirst) {
    // 78 times e with acute is 156 bytes in UTF-8 but 78 in the code page, so it passes. In the
    // third case both texts are too long, and one message, for the description, shows that the
    // pass stops there.
    const TakeCase cases[] = {
        {"both at their limits", std::wstring(78, L'd'), std::wstring(255, L't'), nullptr, 0},
        {"code-page bytes", std::wstring(78, L'\u00e9'), L"t", nullptr, 0},
        {"description too long", std::wstring(79, L'd'), std::wstring(300, L't'),
         L"Please enter no more than 78 characters.", IDC_DESCRIPTION},
        {"target too long", L"d", std::wstring(256, L't'), L"Please enter no more than 255 characters.",
         IDC_TARGET_FILE},
    };
    for (const TakeCase& c : cases) {
        // Declared before the app and therefore destroyed after it. A new pair for each case keeps
        // the boxes of one case out of the next.
        MessageRecorder recorder;
        auto app = StartApp();
        CQuildorView* view = app->View();
        const std::string source = view->m_strSourceFile;
        view->m_strSourceFile = "changed";  // taken back from the box when reached
        // Text set by the program is not held to the type-in limit.
        SetText(*app, IDC_DESCRIPTION, c.description);
        SetText(*app, IDC_TARGET_FILE, c.target);
        ::SetFocus(Control(*app, IDC_CONVERT));

        // With true the values go from the boxes to the members; the result is false when a length
        // was refused.
        const bool taken = view->UpdateData(true);
        app->Pump();

        EXPECT_EQ(taken, c.message == nullptr) << c.name;
        // The member is filled before its length is checked, so it holds even a text that was then
        // refused.
        EXPECT_EQ(view->m_strDescription, quildor::Utf8FromWide(c.description)) << c.name;
        if (!c.message) {
            EXPECT_TRUE(recorder.boxes.empty()) << c.name;
            EXPECT_EQ(view->m_strTargetFile, quildor::Utf8FromWide(c.target));
            EXPECT_EQ(view->m_strSourceFile, source);
            continue;
        }
        ASSERT_EQ(recorder.Texts(), std::vector<std::wstring>{c.message}) << c.name;
        EXPECT_EQ(recorder.boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        const HWND box = Control(*app, c.focused);
        EXPECT_EQ(::GetFocus(), box) << c.name;
        // The refused text is selected from end to end, so that the next key typed replaces it.
        EXPECT_EQ(Selection(box), std::make_pair(DWORD(0), DWORD(Text(box).size()))) << c.name;
        if (c.focused == IDC_DESCRIPTION) {
            // The pass stops: the later members keep what they held.
            EXPECT_EQ(view->m_strTargetFile, "reinf.inp");
            EXPECT_EQ(view->m_strSourceFile, "changed");
        } else {
            // The target, like the description, is stored before it is refused; the source comes
            // after it and is not reached.
            EXPECT_EQ(view->m_strTargetFile, quildor::Utf8FromWide(c.target));
            EXPECT_EQ(view->m_strSourceFile, "changed");
        }
    }
}

TEST_F(ConversionForm, BrowseAskstheOpenChooserAndTakesTheChosenName) {
    quildor::testing::TempDir folder;
    const fs::path picked = folder / "bridge 2.inp";
    ChooserScript chooser;
    // The scripted chooser stands in for the Windows one, answers with this path and records what
    // it was asked.
    chooser.Answer(picked);
    auto app = StartApp();
    CQuildorView* view = app->View();
    const std::string start = view->m_szWorkDir;
    ::SetFocus(Control(*app, IDC_DESCRIPTION));
    // Browse does not take the boxes into the members first, so this text is to be lost when the
    // members are shown again.
    TypeText(*app, L"not yet taken");

    PressKey(*app, 'B', kAlt);

    ASSERT_EQ(chooser.calls.size(), 1u);
    const ChooserCall& asked = chooser.calls[0];
    EXPECT_EQ(asked.owner, app->MainWindow()->GetSafeHwnd());
    EXPECT_EQ(asked.flags, static_cast<DWORD>(OFN_EXPLORER | OFN_ENABLESIZING));  // read-only box shown
    EXPECT_EQ(asked.filter, L"Input Files (*.inp)|*.inp|All Files (*.*)|*.*|");
    EXPECT_EQ(asked.filterIndex, 1u);
    EXPECT_EQ(asked.initialFile, L"*.inp");
    EXPECT_EQ(asked.pathField, 260u);
    EXPECT_FALSE(asked.titleField);
    EXPECT_FALSE(asked.title);
    EXPECT_EQ(asked.defaultExtension, std::optional<std::wstring>(L"inp"));
    EXPECT_FALSE(asked.initialDirectory);
    // The chooser is given no initial directory; what counts is the directory that is current
    // while it is open.
    EXPECT_EQ(asked.directoryWhileOpen, m_dir.path());

    // The name alone is kept. The folder lives on just as the current directory, which the chooser
    // has moved to the picked file's folder.
    EXPECT_EQ(view->m_strTargetFile, "bridge 2.inp");
    EXPECT_EQ(Text(Control(*app, IDC_TARGET_FILE)), L"bridge 2.inp");
    EXPECT_EQ(Text(Control(*app, IDC_DESCRIPTION)), L"");  // every member shown again
    EXPECT_EQ(fs::current_path(), folder.path());
    // The directory is stored before the chooser opens, so the move to the picked folder does not
    // show in it yet.
    EXPECT_EQ(view->m_szWorkDir, start);
    EXPECT_EQ(view->m_strSourceFile, start + "\\reinf.prn");
    // Picking a name makes no file; that is left to Convert.
    EXPECT_FALSE(fs::exists(picked));
}

TEST_F(ConversionForm, BrowseCancelledChangesNothingButTheStoredDirectory) {
    quildor::testing::TempDir other;
    ChooserScript chooser;
    chooser.Answer(std::nullopt);
    auto app = StartApp();
    CQuildorView* view = app->View();
    ::SetFocus(Control(*app, IDC_DESCRIPTION));
    TypeText(*app, L"kept");
    // Whatever is current at Browse is stored, even when it is cancelled.
    fs::current_path(other.path());
    Click(*app, IDC_BROWSE);
    ASSERT_EQ(chooser.calls.size(), 1u);
    EXPECT_EQ(view->m_szWorkDir, other.str());
    EXPECT_EQ(Text(Control(*app, IDC_DESCRIPTION)), L"kept");
    EXPECT_EQ(view->m_strTargetFile, "reinf.inp");
    EXPECT_EQ(Text(Control(*app, IDC_TARGET_FILE)), L"reinf.inp");
    // The source path was fixed at the start and does not follow the stored directory.
    EXPECT_EQ(view->m_strSourceFile, quildor::testing::Utf8(m_dir.path()) + "\\reinf.prn");
}

TEST_F(ConversionForm, BrowseRunsWindowsOwnChooserWithTheFormsSettings) {
    const fs::path folderF = m_dir / "F";
    fs::create_directory(folderF);
    auto app = StartApp();
    const HWND frame = app->MainWindow()->GetSafeHwnd();
    std::vector<std::wstring> types;
    // Called with the chooser's window while Click() is still inside the modal loop, and so it
    // must end the chooser itself. A failed ASSERT here leaves the lambda, not the test.
    const auto pick = [&](HWND chooser) {
        EXPECT_EQ(Text(chooser), L"Open");
        EXPECT_EQ(::GetWindow(chooser, GW_OWNER), frame);
        // A modal chooser disables its owner; the end of the test checks that the owner is enabled
        // again.
        EXPECT_FALSE(::IsWindowEnabled(frame));
        const HWND name = ChooserControl(chooser, 0x47C, L"Edit");
        ASSERT_TRUE(name);
        EXPECT_EQ(Text(name), L"*.inp");
        const HWND type = ChooserControl(chooser, 0x470, L"ComboBox");
        ASSERT_TRUE(type);
        EXPECT_EQ(Text(type), L"Input Files (*.inp)");
        const LRESULT count = ::SendMessageW(type, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t entry[64] = {};
            ::SendMessageW(type, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
            types.push_back(entry);
        }
        const HWND readOnly = ChooserControl(chooser, 0x410, L"Button");
        EXPECT_TRUE(readOnly && ::IsWindowVisible(readOnly));
        // A name typed with a folder, and Open.
        ::SetWindowTextW(name, L"F\\picked.inp");
        ::PostMessageW(chooser, WM_COMMAND, IDOK, 0);
    };
    const bool accepted = WhileModalOpen([&] { Click(*app, IDC_BROWSE); }, pick);
    // What follows builds on the picked name and on the directory F that this first round leaves
    // current.
    ASSERT_TRUE(accepted);
    EXPECT_EQ(types, (std::vector<std::wstring>{L"Input Files (*.inp)", L"All Files (*.*)"}));
    EXPECT_EQ(Text(Control(*app, IDC_TARGET_FILE)), L"picked.inp");
    EXPECT_EQ(fs::current_path(), folderF);
    EXPECT_FALSE(fs::exists(folderF / "picked.inp"));

    // Cancel changes nothing but the stored directory. The chooser opens
    // centred over the window, this time as the first.
    Place place{};
    Place centred{};
    const bool cancelled = WhileModalOpen([&] { Click(*app, IDC_BROWSE); },
                                          [&](HWND chooser) {
                                              // Both places are measured while the chooser is
                                              // open, since its window is gone when WhileModalOpen
                                              // returns.
                                              place = PlaceOf(chooser);
                                              centred = CentredPlace(chooser, frame);
                                              ::PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
                                          });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(place, centred);
    EXPECT_EQ(Text(Control(*app, IDC_TARGET_FILE)), L"picked.inp");
    // The first Browse left F current, and the second stores it on opening, before it is
    // cancelled.
    EXPECT_EQ(app->View()->m_szWorkDir, quildor::testing::Utf8(folderF));
    EXPECT_TRUE(::IsWindowEnabled(frame));
}

TEST_F(ConversionForm, AWholeConversionByKeysWritesTheFileReportsAndEnds) {
    WriteTable(m_dir.path(), {kSampleTableLine});
    // Its content must be gone afterwards, and the one box recorded below shows that nothing was
    // asked.
    WriteFile(m_dir / "reinf.inp", "an older file, replaced without a question\r\n");
    MessageRecorder recorder;
    auto app = StartApp();
    const HWND frame = app->MainWindow()->GetSafeHwnd();

    // From the target box the first Tab reaches Browse and the second the description.
    PressKey(*app, VK_TAB);
    PressKey(*app, VK_TAB);
    EXPECT_EQ(::GetFocus(), Control(*app, IDC_DESCRIPTION));
    TypeText(*app, L"Culvert 12 - Pr\u00fcfung");
    // Alt+V is the mnemonic of "Con&vert Data"; it works although the focus is in an edit box.
    PressKey(*app, 'V', kAlt);

    ASSERT_EQ(recorder.Texts(), std::vector<std::wstring>{kComplete});
    EXPECT_EQ(recorder.boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(recorder.boxes[0].caption, kAppTitle);
    EXPECT_EQ(recorder.boxes[0].owner, frame);
    // The description in the code page: one byte for the u with umlaut.
    EXPECT_EQ(ReadFile(m_dir / "reinf.inp"), RebarFile("Culvert 12 - Pr\xFC"
                                                       "fung",
                                                       {kMainBoxHeader, kSampleDataLine}));
    // A successful conversion ends the program: the message loop has finished with 0 and the main
    // window is destroyed.
    EXPECT_TRUE(app->HasEnded());
    EXPECT_EQ(app->LoopEnd(), std::optional<int>(0));
    EXPECT_FALSE(::IsWindow(frame));
}

struct WarningCase {
    const char* name;
    // Whether the source table is put into the work folder before the run.
    bool table;
    std::wstring target;
    std::wstring message;
};

TEST_F(ConversionForm, EachWarningLeavesTheFormOpenAsItWas) {
    // The cases fix the order of the checks: target name, then table, then opening the target. The
    // second and third each have two faults and must report the earlier one alone.
    const WarningCase cases[] = {
        {"no target name", true, L"", L"Target filename must be entered"},
        {"no target name, no table", false, L"", L"Target filename must be entered"},
        {"no table", false, L"missing\\dir\\out.inp", L"Cannot find REINF.PRN input file"},
        {"target cannot be made", true, L"missing\\dir\\out.inp",
         L"Cannot open file: missing\\dir\\out.inp for writing; check file attributes and permissions"},
    };
    for (const WarningCase& c : cases) {
        // A folder for each case, as a table left from an earlier case would hide the
        // missing-table warning.
        WorkFolder dir;
        if (c.table) WriteTable(dir.path(), {kSampleTableLine});
        // Compared after the run, to show that a refused conversion leaves no new file behind.
        const std::string before = ListFolder(dir.path());
        MessageRecorder recorder;
        auto app = StartApp();
        SetText(*app, IDC_TARGET_FILE, c.target);
        ::SetFocus(Control(*app, IDC_DESCRIPTION));
        TypeText(*app, L"Typed");

        Click(*app, IDC_CONVERT);

        EXPECT_EQ(recorder.Texts(), std::vector<std::wstring>{c.message}) << c.name;
        ASSERT_EQ(recorder.boxes.size(), 1u);
        EXPECT_EQ(recorder.boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_FALSE(app->HasEnded());
        EXPECT_TRUE(::IsWindowVisible(app->MainWindow()->GetSafeHwnd()));
        EXPECT_EQ(Text(Control(*app, IDC_TARGET_FILE)), c.target);
        EXPECT_EQ(Text(Control(*app, IDC_DESCRIPTION)), L"Typed");
        // The boxes are taken into the members even though the run then stops with a warning.
        EXPECT_EQ(app->View()->m_strDescription, "Typed");
        EXPECT_EQ(ListFolder(dir.path()), before) << c.name;
    }
}

TEST_F(ConversionForm, AfterAWarningABareNameGoesToTheStoredDirectoryNotWhereBrowseWas) {
    quildor::testing::TempDir folderF;
    WriteTable(m_dir.path(), {kSampleTableLine});
    ChooserScript chooser;
    // The picked file lies in folderF, yet the box receives the bare name, so the current
    // directory decides where it goes.
    chooser.Answer(folderF / "picked.inp");
    MessageRecorder recorder;
    auto app = StartApp();
    Click(*app, IDC_BROWSE);
    EXPECT_EQ(Text(Control(*app, IDC_TARGET_FILE)), L"picked.inp");

    // The table away for the moment: the run warns and makes the stored
    // directory current again.
    fs::rename(m_dir / "reinf.prn", m_dir / "away.prn");
    Click(*app, IDC_CONVERT);
    EXPECT_EQ(recorder.Texts(), std::vector<std::wstring>{L"Cannot find REINF.PRN input file"});
    EXPECT_EQ(fs::current_path(), m_dir.path());

    fs::rename(m_dir / "away.prn", m_dir / "reinf.prn");
    Click(*app, IDC_CONVERT);
    ASSERT_EQ(recorder.boxes.size(), 2u);
    EXPECT_EQ(recorder.boxes[1].text, kComplete);
    // The same bare name now lands in the stored directory. Had the first Convert succeeded, it
    // would have gone to folderF, as the next test shows.
    EXPECT_TRUE(fs::exists(m_dir / "picked.inp"));
    EXPECT_EQ(ListFolder(folderF.path()), "");
}

TEST_F(ConversionForm, ATargetPickedWithBrowseIsMadeInItsFolderFromTheStartsTable) {
    quildor::testing::TempDir folderF;
    WriteTable(m_dir.path(), {kSampleTableLine});
    ChooserScript chooser;
    chooser.Answer(folderF / "first.inp");
    MessageRecorder recorder;
    auto app = StartApp();
    // Stores the start directory, then leaves folderF current.
    Click(*app, IDC_BROWSE);
    Click(*app, IDC_CONVERT);
    EXPECT_EQ(recorder.Texts(), std::vector<std::wstring>{kComplete});
    // The target is made in folderF while the table is read from the start directory, so the two
    // come from different folders in one run.
    EXPECT_EQ(ReadFile(folderF / "first.inp"), RebarFile("", {kMainBoxHeader, kSampleDataLine}));
    EXPECT_EQ(ListFolder(m_dir.path()), "reinf.prn");
    // The run ends with the stored directory current again, not the folder of the target.
    EXPECT_EQ(fs::current_path(), m_dir.path());
}

TEST_F(ConversionForm, TwoBrowsesStoreTheFolderTheFirstLeftCurrent) {
    quildor::testing::TempDir folderF;
    ChooserScript chooser;
    // The answers are used in order: the first Browse picks a file, the second is cancelled.
    chooser.Answer(folderF / "first.inp");
    chooser.Answer(std::nullopt);
    auto app = StartApp();
    Click(*app, IDC_BROWSE);
    Click(*app, IDC_BROWSE);
    // Each Browse stores the directory current when it opens. The first stores the start folder
    // and moves to folderF; the second finds folderF current and stores that, though it is
    // cancelled.
    EXPECT_EQ(app->View()->m_szWorkDir, folderF.str());
    // The source box still shows where the program started.
    EXPECT_EQ(Text(Control(*app, IDC_SOURCE_FILE)),
              quildor::WideFromUtf8(quildor::testing::Utf8(m_dir.path()) + "\\reinf.prn"));
}

TEST_F(ConversionForm, EnterAndEscapeInTheFormStartNothing) {
    // With a table in place and a target name in the box, a conversion started by mistake would
    // succeed and show up as a box, a new file and an ended program.
    WriteTable(m_dir.path(), {kSampleTableLine});
    MessageRecorder recorder;
    ChooserScript chooser;
    auto app = StartApp();
    for (int id : {IDC_TARGET_FILE, IDC_DESCRIPTION}) {
        ::SetFocus(Control(*app, id));
        for (UINT key : {VK_RETURN, VK_ESCAPE}) PressKey(*app, key);
        // Neither key may move the focus either.
        EXPECT_EQ(::GetFocus(), Control(*app, id));
    }
    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_TRUE(chooser.calls.empty());
    EXPECT_FALSE(app->HasEnded());
    // The table is still the single file, so nothing was converted.
    EXPECT_EQ(ListFolder(m_dir.path()), "reinf.prn");
}

TEST_F(ConversionForm, EnterOrSpaceOnAFocusedButtonPressesIt) {
    // A new app for each key, so that the second key starts from the same state as the first.
    for (UINT key : {VK_RETURN, VK_SPACE}) {
        ChooserScript chooser;
        MessageRecorder recorder;
        auto app = StartApp();
        // The focus on a button as the dialog manager gives it, by Tab.
        const HWND form = app->View()->GetSafeHwnd();
        ::SendMessageW(form, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(*app, IDC_BROWSE)), TRUE);
        PressKey(*app, key);
        // One call exactly: the key must press the button once, not once as a key and again as a
        // default command.
        EXPECT_EQ(chooser.calls.size(), 1u) << key;

        // An empty target name makes Convert stop at its first check. The warning proves the
        // press, and the program stays open without a table being needed.
        SetText(*app, IDC_TARGET_FILE, L"");
        ::SendMessageW(form, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(*app, IDC_CONVERT)), TRUE);
        PressKey(*app, key);
        EXPECT_EQ(recorder.Texts(), std::vector<std::wstring>{L"Target filename must be entered"}) << key;
    }
}

TEST_F(ConversionForm, AFailureInsideACommandShowsTheStopBoxAndTheWindowStays) {
    // Two kinds of failure: bad_alloc is shown with a fixed text of the program, while for another
    // exception its own what() text is shown.
    const auto fail = [](int kind) {
        if (kind == 0) throw std::bad_alloc();
        throw std::runtime_error("a failure of its own");
    };
    const wchar_t* texts[] = {L"Out of memory.", L"a failure of its own"};
    for (int kind = 0; kind < 2; ++kind) {
        MessageRecorder recorder;
        ChooserScript chooser;
        // Thrown while the chooser is open, and thus from inside the Browse command.
        chooser.whileOpen = [&] { fail(kind); };
        auto app = StartApp();
        PressKey(*app, 'B', kAlt);
        // The exception has to be caught within the program and turned into one box; if it
        // escaped, the test would not get this far.
        ASSERT_EQ(recorder.Texts(), std::vector<std::wstring>{texts[kind]});
        EXPECT_EQ(recorder.boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONSTOP));
        EXPECT_EQ(recorder.boxes[0].owner, app->MainWindow()->GetSafeHwnd());
        EXPECT_FALSE(app->HasEnded());
        EXPECT_TRUE(::IsWindowVisible(app->MainWindow()->GetSafeHwnd()));
    }
}

TEST_F(ConversionForm, TheFormScrollsInAClientAreaSmallerThanItself) {
    auto app = StartApp();
    CQuildorView* view = app->View();
    const HWND form = view->GetSafeHwnd();
    const HWND convert = Control(*app, IDC_CONVERT);
    RECT whole{};
    ::GetClientRect(form, &whole);
    // The button's place on the screen before any scrolling, against which both later places are
    // measured.
    RECT before{};
    ::GetWindowRect(convert, &before);

    // Smaller than the form in both directions, so that both scroll bars are needed.
    view->FillClientArea(150, 80);
    app->Pump();
    const LONG style = ::GetWindowLongW(form, GWL_STYLE);
    EXPECT_TRUE(style & WS_HSCROLL);
    EXPECT_TRUE(style & WS_VSCROLL);
    ::SendMessageW(form, WM_VSCROLL, SB_BOTTOM, 0);
    ::SendMessageW(form, WM_HSCROLL, SB_PAGEDOWN, 0);
    app->Pump();
    EXPECT_GT(view->ScrollPosition().x, 0);
    EXPECT_GT(view->ScrollPosition().y, 0);
    RECT scrolled{};
    ::GetWindowRect(convert, &scrolled);
    // A scrolled form moves its controls up and to the left by the scroll position: at a position
    // of 40 the button stands 40 pixels further left than before.
    EXPECT_EQ(scrolled.left, before.left - view->ScrollPosition().x);
    EXPECT_EQ(scrolled.top, before.top - view->ScrollPosition().y);

    // Room for all of it again: no scroll bars, everything where it was.
    RECT client{};
    ::GetClientRect(app->MainWindow()->GetSafeHwnd(), &client);
    // The full client size of the main window, which held the whole form at the start.
    view->FillClientArea(client.right, client.bottom);
    app->Pump();
    // With the bars gone the scroll position must be back at zero as well, or the button would not
    // stand at its first place below.
    EXPECT_FALSE(::GetWindowLongW(form, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL));
    RECT after{};
    ::GetWindowRect(convert, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
}

TEST_F(ConversionForm, NamesAndPathsInAnyScriptReachTheRunWhole) {
    WorkFolder dir;
    // The folder name is UTF-8 with letters from Latin and Cyrillic, which no single-byte Windows
    // code page holds together. The literal is split because the c after \xBC would be read as a
    // hexadecimal digit.
    const fs::path folder = dir /
                            "Br\xC3\xBC"
                            "cke \xD0\x9C\xD0\xBE\xD1\x81\xD1\x82";
    fs::create_directory(folder);
    // Must come before StartApp(), because the program takes its source path from the directory
    // current at its start.
    fs::current_path(folder);
    WriteTable(folder, {kSampleTableLine});
    MessageRecorder recorder;
    auto app = StartApp();
    EXPECT_EQ(Text(Control(*app, IDC_SOURCE_FILE)), folder.wstring() + L"\\reinf.prn");
    SetText(*app, IDC_TARGET_FILE, L"\u00dcberbau \u041c.inp");
    Click(*app, IDC_CONVERT);
    EXPECT_EQ(recorder.Texts(), std::vector<std::wstring>{kComplete});
    // The target is looked up through the UTF-8 form of the name typed above as wide text, so both
    // spellings must lead to the same file.
    EXPECT_EQ(ReadFile(folder / quildor::testing::PathFromUtf8("\xC3\x9C"
                                                               "berbau \xD0\x9C.inp")),
              RebarFile("", {kMainBoxHeader, kSampleDataLine}));
}

}  // namespace
