#pragma once

// The window's resources as C++ tables, for the Qt window: the dialog
// templates, the menus, the shortcut tables and the string table of
// quildor.rc, made from it at build time. The Windows window reads the
// same resources compiled into its executable.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "quildor_version.h"
#include "resource.h"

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
inline constexpr std::uint32_t kStyleTabStop = 0x00010000;
inline constexpr std::uint32_t kStyleGroup = 0x00020000;

// One control of a dialog template, in dialog units, with its whole style
// word. A static icon has an empty text: it shows the icon IDR_MAIN.
struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, cx, cy;
    std::uint32_t style;
};

// A dialog template; its controls stand in template order, which is also
// the tab order.
struct DialogTemplate {
    int id;
    std::uint32_t style;
    const char* caption;
    const char* fontFace;
    int fontPointSize;
    int x, y, cx, cy;
    const ControlTemplate* controls;
    int controlCount;
};

// One item of a menu bar's drop-down menus, in menu order.
struct MenuItemEntry {
    const char* menu;  // the drop-down menu's title, with its mnemonic
    const char* item;  // the item's text, with its mnemonic
    int command;
};

struct MenuResource {
    int id;
    std::span<const MenuItemEntry> items;
};

// Modifier bits of a shortcut key.
enum KeyModifier : unsigned {
    kNoModifier = 0x00,
    kShift = 0x04,
    kControl = 0x08,
    kAlt = 0x10,
};

// Virtual-key codes that the shells name; letters and digits are their
// capitals' codes.
enum VirtualKey : unsigned {
    kVkBack = 0x08,
    kVkInsert = 0x2D,
    kVkDelete = 0x2E,
    kVkF1 = 0x70,
    kVkF4 = 0x73,
    kVkF6 = 0x75,
};

// A key of a shortcut table: virtual-key code and modifiers, and the
// command it becomes.
struct ShortcutEntry {
    unsigned modifiers;
    unsigned virtualKey;
    int command;
};

struct ShortcutResource {
    int id;
    std::span<const ShortcutEntry> entries;
};

struct StringEntry {
    int id;
    const char* text;
};

}  // namespace quildor::res

#include "quildor_rc_tables.inc"

namespace quildor::res {

// The resource with this number; a number that quildor.rc does not have
// stops the build where it is asked for.
constexpr const DialogTemplate& Dialog(int id) {
    for (const DialogTemplate& dialog : kDialogs)
        if (dialog.id == id) return dialog;
    throw std::out_of_range("no such dialog template in quildor.rc");
}

constexpr std::span<const MenuItemEntry> Menu(int id) {
    for (const MenuResource& menu : kMenus)
        if (menu.id == id) return menu.items;
    throw std::out_of_range("no such menu in quildor.rc");
}

constexpr std::span<const ShortcutEntry> Shortcuts(int id) {
    for (const ShortcutResource& table : kShortcutTables)
        if (table.id == id) return table.entries;
    throw std::out_of_range("no such shortcut table in quildor.rc");
}

constexpr const char* String(int id) {
    for (const StringEntry& entry : kStringTable)
        if (entry.id == id) return entry.text;
    throw std::out_of_range("no such string in quildor.rc");
}

}  // namespace quildor::res
