// The resources as quildor.rc compiles them into a Windows program, field
// by field: the two dialog templates, the menu, the shortcut table, the
// string table, the icon, the version block and the manifest.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "resource.h"
#include "resources.h"

namespace {

// A resource's bytes as the program carries them.
std::pair<const std::uint8_t*, DWORD> ResourceBytes(int id, const wchar_t* type) {
    // A null name gives the module of the running executable, so the resources under test must be
    // linked into the test program itself.
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    // A missing resource comes back as a null pointer with size 0, and the callers look at the
    // pointer before they read through it.
    if (!found) return {nullptr, 0};
    // The pointer leads straight into the loaded module, so there is nothing to free and it stays
    // good for as long as the program runs.
    return {static_cast<const std::uint8_t*>(::LockResource(::LoadResource(module, found))),
            ::SizeofResource(module, found)};
}

// Reads a standard dialog template (DLGTEMPLATE and its DLGITEMTEMPLATEs).
class TemplateReader {
public:
    // Both pointers begin at the same byte: m_start stays there as the origin for alignment, and
    // m_at moves with each read. No length is passed in, so the reader relies on the counts and
    // terminators inside the template.
    explicit TemplateReader(const std::uint8_t* data) : m_start(data), m_at(data) {}

    template <typename T>
    T Take() {
        // The bytes are copied into a value because a field need not lie at an address that suits
        // T. Moving on by sizeof value means the type named by the caller also decides where the
        // next read starts.
        T value;
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    // A name or number: 0 for none, 0xFFFF and a number, or a string.
    std::wstring NameOrNumber() {
        // The first word settles the form: the words 0xFFFF, 0x0080 give "#128", while a lone 0 is
        // the whole field and gives an empty text.
        const auto first = Take<std::uint16_t>();
        if (first == 0) return L"";
        if (first == 0xFFFF) return L"#" + std::to_wstring(Take<std::uint16_t>());
        // The word just taken was the string's first character, so the reader goes back its two
        // bytes and String reads it again.
        m_at -= 2;
        return String();
    }
    // Takes 16-bit units up to and including the closing zero, which is not added to the text. The
    // reader is left just past the terminator, and an empty string still uses up two bytes.
    std::wstring String() {
        std::wstring text;
        for (auto unit = Take<std::uint16_t>(); unit; unit = Take<std::uint16_t>()) text += static_cast<wchar_t>(unit);
        return text;
    }
    // The offset counts from the start of the template, not from address zero: at offset 58 two
    // bytes are skipped to reach 60, and at offset 60 none.
    void AlignToDword() {
        while ((m_at - m_start) % 4) ++m_at;
    }

private:
    const std::uint8_t* m_start;
    const std::uint8_t* m_at;
};

// Holds a control as read and also as expected. The tests fill it by position in braces, so a
// change in the order of the members changes what their tables mean.
struct ControlField {
    std::uint32_t style;
    // Dialog units, which scale with the dialog's font, and not pixels.
    int x, y, cx, cy;
    int id;
    std::wstring windowClass;  // #128 button, #129 edit, #130 static
    std::wstring text;
};

struct DialogField {
    std::uint32_t style, extendedStyle;
    int x, y, cx, cy;
    std::wstring menu, windowClass, caption;
    // Stays 0, with face empty, when the template has no DS_SETFONT.
    int pointSize;
    std::wstring face;
    std::vector<ControlField> controls;
};

// The statements follow the order in which the template stores its fields. Each Take moves the
// reader, so leaving one out or swapping two of different sizes shifts the reads that follow.
DialogField ReadDialog(int id) {
    DialogField dialog{};
    const auto [data, size] = ResourceBytes(id, RT_DIALOG);
    // A template that is not found gives a zeroed dialog without controls, which then fails the
    // callers' checks on style and on the number of controls.
    if (!data) return dialog;
    TemplateReader reader(data);
    dialog.style = reader.Take<std::uint32_t>();
    dialog.extendedStyle = reader.Take<std::uint32_t>();
    const auto count = reader.Take<std::uint16_t>();
    dialog.x = reader.Take<std::int16_t>();
    dialog.y = reader.Take<std::int16_t>();
    dialog.cx = reader.Take<std::int16_t>();
    dialog.cy = reader.Take<std::int16_t>();
    dialog.menu = reader.NameOrNumber();
    dialog.windowClass = reader.NameOrNumber();
    dialog.caption = reader.String();
    // The size and face are stored only when this bit is set, as in 0x40000040, which contains
    // 0x40. Reading them without it would eat into the first control.
    if (dialog.style & DS_SETFONT) {
        dialog.pointSize = reader.Take<std::uint16_t>();
        dialog.face = reader.String();
    }
    for (int i = 0; i < count; ++i) {
        // Each item begins on a DWORD boundary, but the strings before it can end between two, so
        // this comes before every item, the first included.
        reader.AlignToDword();
        ControlField control{};
        control.style = reader.Take<std::uint32_t>();
        // The value is not kept, but it has to be taken for the next read to land on x.
        reader.Take<std::uint32_t>();  // extended style
        control.x = reader.Take<std::int16_t>();
        control.y = reader.Take<std::int16_t>();
        control.cx = reader.Take<std::int16_t>();
        control.cy = reader.Take<std::int16_t>();
        // Read as signed, so that a stored 0xFFFF becomes the -1 that the expected tables give for
        // labels.
        control.id = reader.Take<std::int16_t>();
        control.windowClass = reader.NameOrNumber();
        // A control's text can be a number as well: the icon in the about box has "#2" here.
        control.text = reader.NameOrNumber();
        // This word is present even when no creation data follows; with 0 the loop takes nothing
        // and the next item is only an alignment away.
        const auto extra = reader.Take<std::uint16_t>();
        for (int b = 0; b < extra; ++b) reader.Take<std::uint8_t>();
        dialog.controls.push_back(control);
    }
    return dialog;
}

// Compares by position, so the order of the controls, which is also their tab order, is part of
// the check. A differing count ends this function before the loop could index past the shorter
// list; the index after each check tells which control failed.
void ExpectControls(const DialogField& dialog, const std::vector<ControlField>& expected) {
    ASSERT_EQ(dialog.controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ControlField& a = dialog.controls[i];
        const ControlField& e = expected[i];
        EXPECT_EQ(a.style, e.style) << i;
        EXPECT_EQ(a.x, e.x) << i;
        EXPECT_EQ(a.y, e.y) << i;
        EXPECT_EQ(a.cx, e.cx) << i;
        EXPECT_EQ(a.cy, e.cy) << i;
        EXPECT_EQ(a.id, e.id) << i;
        EXPECT_EQ(a.windowClass, e.windowClass) << i;
        EXPECT_EQ(a.text, e.text) << i;
    }
}

TEST(Resources, TheFormTemplate) {
    const DialogField form = ReadDialog(IDD_CONVERT_FORM);
    EXPECT_EQ(form.style, 0x40000040u);  // WS_CHILD | DS_SETFONT
    EXPECT_EQ(form.extendedStyle, 0u);
    EXPECT_EQ(form.x, 0);
    EXPECT_EQ(form.y, 0);
    EXPECT_EQ(form.cx, 249);
    EXPECT_EQ(form.cy, 120);
    EXPECT_EQ(form.menu, L"");
    EXPECT_EQ(form.windowClass, L"");
    EXPECT_EQ(form.caption, L"");
    EXPECT_EQ(form.pointSize, 8);
    EXPECT_EQ(form.face, L"MS Sans Serif");
    // The rows stand in template order, not from top to bottom: the label at y 7 and the field at
    // y 19 are the uppermost on the form but come last.
    ExpectControls(form, {
                             {0x50020000, 5, 36, 129, 8, -1, L"#130", L"Enter Filename for use by Rebar (*.inp)"},
                             {0x50810080, 5, 47, 189, 12, IDC_TARGET_FILE, L"#129", L""},
                             {0x50010000, 198, 47, 30, 14, IDC_BROWSE, L"#128", L"&Browse"},
                             {0x50020000, 4, 64, 100, 10, -1, L"#130", L"Rebar Project Description"},
                             {0x50810080, 5, 74, 223, 12, IDC_DESCRIPTION, L"#129", L""},
                             {0x50010000, 59, 96, 123, 14, IDC_CONVERT, L"#128", L"Con&vert Data"},
                             {0x50020000, 5, 7, 107, 8, -1, L"#130", L"Filename from Mathcad: Reinf.prn"},
                             {0x58810080, 5, 19, 223, 14, IDC_SOURCE_FILE, L"#129", L""},
                         });
}

TEST(Resources, TheAboutTemplate) {
    const DialogField about = ReadDialog(IDD_ABOUT);
    EXPECT_EQ(about.style, 0x80C800C0u);  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT
    EXPECT_EQ(about.extendedStyle, 0u);
    EXPECT_EQ(about.x, 34);
    EXPECT_EQ(about.y, 22);
    EXPECT_EQ(about.cx, 217);
    EXPECT_EQ(about.cy, 64);
    EXPECT_EQ(about.menu, L"");
    EXPECT_EQ(about.windowClass, L"");
    EXPECT_EQ(about.caption, L"About Quildor");
    EXPECT_EQ(about.pointSize, 8);
    EXPECT_EQ(about.face, L"MS Sans Serif");
    ExpectControls(about, {
                              {0x50000003, 11, 17, 20, 20, -1, L"#130", L"#2"},  // the icon IDR_MAIN
                              {0x50020000, 40, 10, 119, 8, -1, L"#130", L"Quildorv Application Version 2.2"},
                              {0x50030001, 176, 6, 32, 14, IDOK, L"#128", L"OK"},
                              {0x50020000, 10, 41, 202, 19, -1, L"#130",
                               L"Program Converts Mathcad Rebar output for use in MicroStation Rebar program"},
                          });
}

TEST(Resources, TheShortcutTableHasThirteenVirtualKeys) {
    const HACCEL table = ::LoadAcceleratorsW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN));
    ASSERT_TRUE(table);
    // Room for more than the thirteen expected, so that an added shortcut raises the count instead
    // of being cut off.
    ACCEL entries[32];
    const int count = ::CopyAcceleratorTableW(table, entries, 32);
    // Only the modifier keys are listed here; FVIRTKEY is added in the comparison, being common to
    // all the entries.
    const struct {
        BYTE modifiers;
        WORD key;
        WORD command;
    } expected[] = {
        {FCONTROL, 'N', ID_FILE_NEW},        {FCONTROL, 'O', ID_FILE_OPEN},      {FCONTROL, 'S', ID_FILE_SAVE},
        {FCONTROL, 'Z', ID_EDIT_UNDO},       {FCONTROL, 'X', ID_EDIT_CUT},       {FCONTROL, 'C', ID_EDIT_COPY},
        {FCONTROL, 'V', ID_EDIT_PASTE},      {FALT, VK_BACK, ID_EDIT_UNDO},      {FSHIFT, VK_DELETE, ID_EDIT_CUT},
        {FCONTROL, VK_INSERT, ID_EDIT_COPY}, {FSHIFT, VK_INSERT, ID_EDIT_PASTE}, {0, VK_F6, ID_NEXT_PANE},
        {FSHIFT, VK_F6, ID_PREV_PANE},
    };
    // Fatal, because the loop below uses count to index expected, which has thirteen rows.
    ASSERT_EQ(count, 13);
    // FVIRTKEY is 1 and FCONTROL is 8, so Ctrl+N has to carry exactly 9; with FNOINVERT, which is
    // 2, it would carry 11 and fail.
    for (int i = 0; i < count; ++i) {
        // A virtual-key code every one, and none that keeps the menu from
        // being highlighted.
        EXPECT_EQ(entries[i].fVirt, FVIRTKEY | expected[i].modifiers) << i;
        EXPECT_EQ(entries[i].key, expected[i].key) << i;
        EXPECT_EQ(entries[i].cmd, expected[i].command) << i;
    }
    ::DestroyAcceleratorTable(table);
}

TEST(Resources, TheStringTable) {
    // MFC splits this string at the newlines into seven parts by position. The three newlines in a
    // row leave the fourth and fifth, the filter's name and extension, empty, so none of them can
    // be dropped.
    EXPECT_EQ(quildor::shell::LoadResourceString(IDR_MAIN),
              L"Quildor Windows Application\nQuildo\nQuildo Document\n\n\nQuildo.Document\nQuildo Document");
    EXPECT_EQ(quildor::shell::LoadResourceString(AFX_IDS_APP_TITLE), L"Quildor Windows Application");
    EXPECT_EQ(quildor::shell::LoadResourceString(AFX_IDS_IDLEMESSAGE), L"Ready");
}

// The icon's 32 x 32 picture in 16 colours, as it has always been, among
// the same icon drawn at the other sizes that scales ask for.
TEST(Resources, TheIconIsDrawnAt32By32In16ColoursAndAtEachScalesSize) {
    // The group resource is a directory: a header of 6 bytes, then 14 bytes for each picture. The
    // pixels themselves lie in other resources and are not looked at here.
    const auto [data, size] = ResourceBytes(IDR_MAIN, RT_GROUP_ICON);
    ASSERT_TRUE(data);
    ASSERT_GE(size, 6u);
    // Joins two bytes with the low one first: 07 00 gives 7. The offset counts from the start of
    // the resource, not from an entry.
    const auto word = [&](std::size_t at) { return static_cast<unsigned>(data[at] | (data[at + 1] << 8)); };
    EXPECT_EQ(word(2), 1u);  // an icon
    const unsigned count = word(4);
    // Seven pictures make 6 + 14 * 7 = 104 bytes. An exact match also keeps the loop below inside
    // the data.
    ASSERT_EQ(size, 6u + 14u * count);
    std::vector<int> sizes;
    bool sixteenColours = false;
    for (unsigned i = 0; i < count; ++i) {
        const std::uint8_t* entry = data + 6 + 14 * i;
        // The width is a single byte, which cannot hold 256, so the format stores that size as 0.
        const int width = entry[0] == 0 ? 256 : entry[0];
        EXPECT_EQ(entry[1], entry[0]);  // square
        sizes.push_back(width);
        // The entry gives the colours twice, as a count of 16 in its third byte and as 4 bits per
        // pixel in the word at its offset 6; both have to agree.
        if (width == 32 && entry[2] == 16 && word(6 + 14 * i + 6) == 4u) sixteenColours = true;
    }
    // Comparing whole vectors fixes the order too, and lets no size appear twice.
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
    EXPECT_TRUE(sixteenColours);
}

TEST(Resources, TheVersionBlock) {
    const auto [data, size] = ResourceBytes(1, RT_VERSION);
    ASSERT_TRUE(data);
    // VerQueryValueW hands back pointers into this block, so the copy has to outlive fixed,
    // translation and the strings read below.
    std::vector<std::uint8_t> copy(data, data + size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each half packs two numbers, high word first: 0x00010000 and 0x00000001 read as 1.0.0.1. The
    // text "1.1" further down is stored separately and does not follow from them.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, 0x10001u);
    EXPECT_EQ(fixed->dwFileType, 1u);
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
    EXPECT_EQ(fixed->dwFileDateMS, 0u);
    EXPECT_EQ(fixed->dwFileDateLS, 0u);

    WORD* translation = nullptr;
    ASSERT_TRUE(
        ::VerQueryValueW(copy.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    // Counted in bytes: one pair of a language and a code page, two WORDs in all.
    ASSERT_EQ(length, 4u);
    // US English, followed by code page 1252, which is 0x04E4.
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04E4);
    const struct {
        const wchar_t* key;
        const wchar_t* value;
    } strings[] = {{L"FileDescription", L"QUILDOR MFC Application"},
                   {L"FileVersion", L"1.1"},
                   {L"InternalName", L"QUILDOR"},
                   {L"OriginalFilename", L"QUILDOR.EXE"},
                   {L"ProductName", L"QUILDOR"},
                   {L"ProductVersion", L"1.1"}};
    for (const auto& entry : strings) {
        // The middle part is the translation pair above as eight hex digits, 0x0409 and 0x04E4
        // making 040904E4, so a change of either number has to be made here as well.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + entry.key;
        wchar_t* value = nullptr;
        ASSERT_TRUE(::VerQueryValueW(copy.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
            << entry.key;
        EXPECT_EQ(std::wstring(value), entry.value);
    }
}

TEST(Resources, TheManifestAsksForTodaysControlsAndEachMonitorsScale) {
    // Type 24 is RT_MANIFEST, and id 1 is the manifest that Windows applies when it starts an
    // executable.
    const auto [data, size] = ResourceBytes(1, MAKEINTRESOURCEW(24));
    ASSERT_TRUE(data);
    // Built with the size, since a manifest need not end in a zero byte.
    const std::string manifest(reinterpret_cast<const char*>(data), size);
    // A search in the raw text, so the order of the attributes and the single space between them
    // count too.
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
    // The code page stays the system's: the description line is written in it.
    EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos);
}

}  // namespace
