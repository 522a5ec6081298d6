/*
 * Prints each message's text and a newline, whatever its icon.
 */
#include "stream_shell.h"

#include "console.h"

void StreamShell::ShowMessage(const std::string& text, quildor::MessageIcon) { console::Err(text + "\n"); }
