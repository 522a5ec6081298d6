#pragma once

#include "resource.h"

// Shortcut table IDR_MAIN. Keys are virtual-key codes, not characters.
namespace quildor::res {

enum KeyModifier : unsigned {
    kNoModifier = 0x00,
    kShift = 0x04,
    kControl = 0x08,
    kAlt = 0x10,
};

// Virtual-key codes of the keys in the table; letters are their capitals.
enum VirtualKey : unsigned {
    kVkBack = 0x08,
    kVkInsert = 0x2D,
    kVkDelete = 0x2E,
    kVkF1 = 0x70,
    kVkF4 = 0x73,
    kVkF6 = 0x75,
};

struct ShortcutEntry {
    unsigned modifiers;
    unsigned virtualKey;
    int command;
};

inline constexpr ShortcutEntry kMainShortcuts[] = {
    {kControl, 'N', ID_FILE_NEW},
    {kControl, 'O', ID_FILE_OPEN},
    {kControl, 'S', ID_FILE_SAVE},
    {kControl, 'Z', ID_EDIT_UNDO},
    {kControl, 'X', ID_EDIT_CUT},
    {kControl, 'C', ID_EDIT_COPY},
    {kControl, 'V', ID_EDIT_PASTE},
    {kAlt, kVkBack, ID_EDIT_UNDO},
    {kShift, kVkDelete, ID_EDIT_CUT},
    {kControl, kVkInsert, ID_EDIT_COPY},
    {kShift, kVkInsert, ID_EDIT_PASTE},
    {kNoModifier, kVkF6, ID_NEXT_PANE},
    {kShift, kVkF6, ID_PREV_PANE},
};

}  // namespace quildor::res
