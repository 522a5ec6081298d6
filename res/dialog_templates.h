/*
 * Describes the conversion form and the About box as compile-time data. Each DialogTemplate points
 * to a separate array of ControlTemplate rows and carries its length, so a reader walks the
 * controls by pointer and count. Positions, sizes and style words are plain numbers, and the style
 * bits named here can be tested against each row.
 */
#pragma once

#include <cstdint>

#include "resource.h"

// The dialog templates of the window, in dialog units. Controls stand in
// template order, which is also the tab order.
namespace quildor::res {

enum class ControlKind {
    StaticText,  // left-aligned, wraps at word boundaries
    StaticIcon,  // the icon IDR_MAIN at its own size
    EditBox,     // single line, left-aligned, scrolls horizontally
    PushButton,
    DefaultPushButton,
};

// Window style bits that the shell reads from the templates.
inline constexpr std::uint32_t kStyleDisabled = 0x08000000;
// Tested by masking: 0x50030001, the About box's OK button, has both this bit and kStyleGroup,
// while 0x50020000 has only kStyleGroup.
inline constexpr std::uint32_t kStyleTabStop = 0x00010000;
inline constexpr std::uint32_t kStyleGroup = 0x00020000;

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, cx, cy;
    std::uint32_t style;
};

// Holds a pointer to the controls, not a copy, so the array must live as long as the template
// does.
struct DialogTemplate {
    int id;
    const char* caption;
    const char* fontFace;
    int fontPointSize;
    int x, y, cx, cy;
    const ControlTemplate* controls;
    int controlCount;
};

inline constexpr const char* kDialogFontFace = "MS Sans Serif";
inline constexpr int kDialogFontPointSize = 8;

// Row order matters more than position here: the source file field stands near the top of the form
// but comes last in the tab order. Its style 0x58810080 differs from the other edit boxes'
// 0x50810080 by kStyleDisabled alone.
inline constexpr ControlTemplate kConvertFormControls[] = {
    {IDC_STATIC_NONE, ControlKind::StaticText, "Enter Filename for use by Rebar (*.inp)", 5, 36, 129, 8,
     0x50020000},
    {IDC_TARGET_FILE, ControlKind::EditBox, "", 5, 47, 189, 12, 0x50810080},
    {IDC_BROWSE, ControlKind::PushButton, "&Browse", 198, 47, 30, 14, 0x50010000},
    {IDC_STATIC_NONE, ControlKind::StaticText, "Rebar Project Description", 4, 64, 100, 10, 0x50020000},
    {IDC_DESCRIPTION, ControlKind::EditBox, "", 5, 74, 223, 12, 0x50810080},
    {IDC_CONVERT, ControlKind::PushButton, "Con&vert Data", 59, 96, 123, 14, 0x50010000},
    {IDC_STATIC_NONE, ControlKind::StaticText, "Filename from Mathcad: Reinf.prn", 5, 7, 107, 8, 0x50020000},
    {IDC_SOURCE_FILE, ControlKind::EditBox, "", 5, 19, 223, 14, 0x58810080},
};

// The count is derived from the array, here 8, so adding a row needs no second edit.
inline constexpr DialogTemplate kConvertForm = {
    IDD_CONVERT_FORM, "", kDialogFontFace, kDialogFontPointSize, 0, 0, 249, 120,
    kConvertFormControls, static_cast<int>(sizeof kConvertFormControls / sizeof kConvertFormControls[0]),
};

inline constexpr ControlTemplate kAboutControls[] = {
    {IDC_STATIC_NONE, ControlKind::StaticIcon, "", 11, 17, 20, 20, 0x50000003},
    {IDC_STATIC_NONE, ControlKind::StaticText, "Quildorv Application Version 2.2", 40, 10, 119, 8, 0x50020000},
    {IDOK_COMMAND, ControlKind::DefaultPushButton, "OK", 176, 6, 32, 14, 0x50030001},
    {IDC_STATIC_NONE, ControlKind::StaticText,
     "Program Converts Mathcad Rebar output for use in MicroStation Rebar program", 10, 41, 202, 19,
     0x50020000},
};

inline constexpr DialogTemplate kAboutBox = {
    IDD_ABOUT, "About Quildor", kDialogFontFace, kDialogFontPointSize, 34, 22, 217, 64,
    kAboutControls, static_cast<int>(sizeof kAboutControls / sizeof kAboutControls[0]),
};

}  // namespace quildor::res
