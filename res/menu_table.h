#pragma once

#include "resource.h"

// Menu IDR_MAIN: two drop-down menus of one item each.
namespace quildor::res {

struct MenuItemEntry {
    const char* menu;  // the drop-down menu's title, with its mnemonic
    const char* item;  // the item's text, with its mnemonic
    int command;
};

inline constexpr MenuItemEntry kMainMenu[] = {
    {"&File", "E&xit", ID_APP_EXIT},
    {"&Help", "&About Quildor...", ID_APP_ABOUT},
};

}  // namespace quildor::res
