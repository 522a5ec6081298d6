#include "type_in_limit.h"

#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <optional>
#include <string>

#include "quildor/wide_text.h"
#include "window_text.h"

namespace quildor::shell {
namespace {

constexpr UINT_PTR kWatchId = 1;
// The box's watch, where SetTypeInLimit finds it again.
constexpr const wchar_t* kWatchProperty = L"QuildorTypeInLimit";

// Once attached, it belongs to the box: the window property and the subclass data both point at
// it, and WM_NCDESTROY deletes it.
struct Watch {
    form::Field field;
    std::size_t limit;
    wchar_t pendingHigh = 0;  // the first half of a pair typed, till its second comes
};

std::u16string Units(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }
std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// The box's text, and the same without its selection.
struct BoxText {
    std::wstring whole;
    std::wstring unselected;
    DWORD start = 0, end = 0;
};

BoxText ReadBox(HWND box) {
    BoxText text;
    text.whole = WindowText(box);
    ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&text.start), reinterpret_cast<LPARAM>(&text.end));
    // Clamped so that substr cannot throw on a selection past the text read. In "abcdefg", start 3
    // and end 5 leave "abcfg".
    const std::size_t start = std::min<std::size_t>(text.start, text.whole.size());
    const std::size_t end = std::min<std::size_t>(std::max<std::size_t>(text.end, start), text.whole.size());
    text.unselected = text.whole.substr(0, start) + text.whole.substr(end);
    return text;
}

// How many units of `inserted` go in over the selection: none when it holds
// a character the field cannot hold.
std::size_t Fitting(HWND box, const Watch& watch, const std::u16string& inserted) {
    if (form::UnholdableCharacter(watch.field, Utf8FromWide(Wide(inserted)))) return 0;
    const std::size_t around = form::LimitLength(watch.field, Utf8FromWide(ReadBox(box).unselected));
    // The selection is about to be replaced, so only the text around it counts: limit 10 with 7
    // around leaves 3. Text already over the limit gives 0 instead of wrapping the unsigned
    // subtraction.
    const std::size_t room = watch.limit > around ? watch.limit - around : 0;
    return form::FittingLength(watch.field, inserted, room);
}

bool Unholdable(const Watch& watch, const std::wstring& text) {
    return form::UnholdableCharacter(watch.field, Utf8FromWide(text)).has_value();
}

std::optional<std::wstring> ClipboardText(HWND box) {
    if (!::IsClipboardFormatAvailable(CF_UNICODETEXT) || !::OpenClipboard(box)) return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(::GlobalLock(data))) {
            // Copies up to the terminating null while the memory is still locked.
            text = units;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

LRESULT Typed(HWND box, Watch& watch, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto unit = static_cast<wchar_t>(wParam);
    // Backspace, Ctrl+A and the like: the box's own.
    if (unit < 0x20 || unit == 0x7F) return ::DefSubclassProc(box, message, wParam, lParam);
    // The first half is held back, since the field can judge only a whole character; a second half
    // with none waiting is dropped.
    if (IS_HIGH_SURROGATE(unit)) {
        watch.pendingHigh = unit;
        return 0;
    }
    std::u16string typed;
    if (IS_LOW_SURROGATE(unit)) {
        if (!watch.pendingHigh) return 0;
        typed = {static_cast<char16_t>(watch.pendingHigh), static_cast<char16_t>(unit)};
    } else {
        typed = {static_cast<char16_t>(unit)};
    }
    watch.pendingHigh = 0;
    // Anything short of the whole character is refused, so a pair is never split. A full box
    // refuses silently; the beep is for characters the field cannot hold.
    if (Fitting(box, watch, typed) < typed.size()) {
        if (Unholdable(watch, Wide(typed))) ::MessageBeep(MB_OK);
        return 0;
    }
    LRESULT result = 0;
    for (const char16_t c : typed) result = ::DefSubclassProc(box, message, c, lParam);
    return result;
}

LRESULT Pasted(HWND box, const Watch& watch) {
    const std::optional<std::wstring> clipboard = ClipboardText(box);
    if (!clipboard) return 0;
    // A one-line box takes the first line.
    const std::wstring line = clipboard->substr(0, clipboard->find_first_of(L"\r\n"));
    if (Unholdable(watch, line)) {
        ::MessageBeep(MB_OK);
        return 0;
    }
    const std::size_t kept = Fitting(box, watch, Units(line));
    // Sending an empty replacement would delete the selection, so nothing is sent.
    if (kept == 0) return 0;
    const std::wstring fitted = line.substr(0, kept);
    ::SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(fitted.c_str()));
    return 0;
}

// What an input method composed goes in by the box's own way; a result
// that breaks the field's rule is taken back.
LRESULT Composed(HWND box, const Watch& watch, UINT message, WPARAM wParam, LPARAM lParam) {
    // Taken before the box handles the message, which changes both text and selection.
    const BoxText before = ReadBox(box);
    const LRESULT result = ::DefSubclassProc(box, message, wParam, lParam);
    const std::wstring after = WindowText(box);
    const auto length = [&](const std::wstring& text) { return form::LimitLength(watch.field, Utf8FromWide(text)); };
    // Text already over the limit may still shrink: with limit 10, going from 14 to 12 stands,
    // while 9 to 11 is taken back.
    const bool longer = length(after) > watch.limit && length(after) > length(before.whole);
    if ((Unholdable(watch, after) && !Unholdable(watch, before.whole)) || longer) {
        ::SetWindowTextW(box, before.whole.c_str());
        ::SendMessageW(box, EM_SETSEL, before.start, before.end);
        ::MessageBeep(MB_OK);
    }
    return result;
}

LRESULT CALLBACK WatchProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    Watch& watch = *reinterpret_cast<Watch*>(data);
    switch (message) {
        case WM_CHAR:
        case WM_IME_CHAR: return Typed(box, watch, message, wParam, lParam);
        case WM_PASTE:
            if (::GetWindowLongW(box, GWL_STYLE) & ES_READONLY) break;
            return Pasted(box, watch);
        case WM_IME_COMPOSITION:
            if (!(lParam & GCS_RESULTSTR)) break;
            return Composed(box, watch, message, wParam, lParam);
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(box, WatchProc, kWatchId);
            ::RemovePropW(box, kWatchProperty);
            delete &watch;
            break;
        default: break;
    }
    return ::DefSubclassProc(box, message, wParam, lParam);
}

}  // namespace

void SetTypeInLimit(HWND box, form::Field field, std::size_t limit) {
    if (!box) return;
    ::SendMessageW(box, EM_LIMITTEXT, limit, 0);
    // A later call updates the watch in place, so the box is never subclassed twice.
    if (auto* watch = static_cast<Watch*>(::GetPropW(box, kWatchProperty))) {
        watch->field = field;
        watch->limit = limit;
        return;
    }
    auto* watch = new Watch{field, limit};
    // If either step fails, both are undone and the box keeps only its own EM_LIMITTEXT limit.
    if (!::SetPropW(box, kWatchProperty, watch) ||
        !::SetWindowSubclass(box, WatchProc, kWatchId, reinterpret_cast<DWORD_PTR>(watch))) {
        ::RemovePropW(box, kWatchProperty);
        delete watch;
    }
}

}  // namespace quildor::shell
