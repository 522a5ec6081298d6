#pragma once

#include <QIcon>

namespace quildor::shell {

// The program's icon IDR_MAIN: one picture of 32 x 32 pixels in 16 colours.
inline constexpr int kAppIconSize = 32;
QIcon AppIcon();

}  // namespace quildor::shell
