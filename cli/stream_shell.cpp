#include "stream_shell.h"

#include "console.h"

// The text and its line end apart: nothing to allocate, so that the report
// of a conversion that is done cannot fail for want of memory.
void StreamShell::ShowMessage(const std::string& text, quildor::MessageIcon) {
    console::Err(text);
    console::Err("\n");
}
