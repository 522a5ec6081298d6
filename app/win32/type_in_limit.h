#pragma once

#include <cstddef>

#include "form_rules.h"
#include "windows_headers.h"

namespace quildor::shell {

// Sets an edit box's type-in limit as the form's field counts it: the box's
// own limit (EM_LIMITTEXT, in UTF-16 units), and a watch on what is typed,
// pasted or composed that holds the text to the limit as the field counts
// it (the code page's bytes for the description) and refuses, with a beep,
// a character the field cannot hold. Of a paste, the first line's whole
// characters that fit go in. Text that the program sets is kept as it is.
void SetTypeInLimit(HWND box, form::Field field, std::size_t limit);

}  // namespace quildor::shell
