#pragma once

#include <QIcon>

namespace quildor::shell {

// The program's icon IDR_MAIN, 32 x 32 pixels where it stands at its own
// size; quildor.ico draws it at the sizes from 16 to 256 pixels, so that
// each scale gets a picture of its own.
inline constexpr int kAppIconSize = 32;
QIcon AppIcon();

}  // namespace quildor::shell
