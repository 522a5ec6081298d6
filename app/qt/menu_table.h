#pragma once

#include "resource_tables.h"

// Menu IDR_MAIN as quildor.rc has it: two drop-down menus of one item each.
namespace quildor::res {

inline constexpr std::span<const MenuItemEntry> kMainMenu = Menu(IDR_MAIN);

}  // namespace quildor::res
