#pragma once

#include "command_line.h"

// quildor-convert --check: whether each target holds what its table gives
// now. Its exit status: 0 when every one is current.
int RunCheck(const CommandLine& command);
