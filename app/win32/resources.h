#pragma once

#include <string>

#include "windows_headers.h"

namespace quildor::shell {

// The module whose resources the window is built from: the program itself.
HINSTANCE ResourceModule();

// A string of the string table, exactly as written there.
std::wstring LoadResourceString(int id);

}  // namespace quildor::shell
