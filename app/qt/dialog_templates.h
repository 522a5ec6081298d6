#pragma once

#include "resource_tables.h"

// The dialog templates of the window, in dialog units, as quildor.rc has
// them. Controls come in template order, which is also the tab order.
namespace quildor::res {

inline constexpr const DialogTemplate& kConvertForm = Dialog(IDD_CONVERT_FORM);
inline constexpr const DialogTemplate& kAboutBox = Dialog(IDD_ABOUT);

}  // namespace quildor::res
