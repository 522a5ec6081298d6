#include "resources.h"

namespace quildor::shell {

HINSTANCE ResourceModule() { return ::GetModuleHandleW(nullptr); }

std::wstring LoadResourceString(int id) {
    // Asked for no buffer, the call gives the text in the loaded resource itself.
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(ResourceModule(), static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

}  // namespace quildor::shell
