#include "stream_shell.h"

#include <iostream>

void StreamShell::ShowMessage(const std::string& text, quildor::MessageIcon) {
    std::cerr << text << '\n';
}
