#pragma once

#include "resource_tables.h"

// Shortcut table IDR_MAIN as quildor.rc has it. Keys are virtual-key codes,
// not characters.
namespace quildor::res {

inline constexpr std::span<const ShortcutEntry> kMainShortcuts = Shortcuts(IDR_MAIN);

}  // namespace quildor::res
