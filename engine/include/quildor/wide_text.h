#pragma once

// Text at the edge of Windows' own calls: UTF-8 inside, UTF-16 outside.
#if defined(_WIN32)
#include <string>
#include <string_view>

namespace quildor {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace quildor
#endif
