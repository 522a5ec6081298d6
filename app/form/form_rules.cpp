/*
 * Works out the form's rules on plain values: how a text counts against its limit, how much of it
 * fits, and what the message, paths and choosers hold. LimitLength picks the count for a field,
 * and FittingLength applies it to one character at a time, converted by Utf8, so both measure by
 * the same rule.
 */
#include "form_rules.h"

#include "quildor/description_text.h"
#include "quildor/mathcad_table.h"
#include "quildor/paths.h"

namespace quildor::form {
namespace {

constexpr const char* kTooManyCharacters = "Please enter no more than %1 characters.";

// UTF-16 text as UTF-8.
std::string Utf8(std::u16string_view text) {
    std::string utf8;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i below keeps the low half from being read again as a lone one.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // half a pair stands for no character
        }
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // The lead byte takes the top bits and each following byte six more: U+20AC becomes E2
            // 82 AC.
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

}  // namespace

std::size_t LimitLength(Field field, std::string_view utf8) {
    return field == Field::Description ? DescriptionLength(utf8) : TargetNameLength(utf8);
}

std::optional<std::string> UnholdableCharacter(Field field, std::string_view utf8) {
    if (field != Field::Description) return std::nullopt;
    // Not const, so that the string found can be moved out below instead of copied.
    DescriptionBytes description = EncodeDescription(utf8);
    if (description.unrepresentable.empty()) return std::nullopt;
    return std::move(description.unrepresentable);
}

// Takes characters from the start until one does not fit, and does not look past it for a smaller
// one, so the result is always a prefix. With room 3 and two characters that count 2 each, the
// first leaves 1 and the second ends the loop. The result is in UTF-16 units, whatever the field
// counts in.
std::size_t FittingLength(Field field, std::u16string_view text, std::size_t room) {
    std::size_t length = 0;
    while (length < text.size()) {
        const bool pair = text[length] >= 0xD800 && text[length] < 0xDC00 && length + 1 < text.size() &&
                          text[length + 1] >= 0xDC00 && text[length + 1] < 0xE000;
        const std::size_t units = pair ? 2 : 1;
        const std::size_t size = LimitLength(field, Utf8(text.substr(length, units)));
        if (size > room) break;
        // Cannot wrap below zero, since a size above the room has just ended the loop.
        room -= size;
        length += units;
    }
    return length;
}

std::string LimitMessage(std::size_t limit) {
    std::string message = kTooManyCharacters;
    const std::size_t place = message.find("%1");
    if (place != std::string::npos) message.replace(place, 2, std::to_string(limit));
    return message;
}

std::string StoredDirectoryAtStart() { return CurrentDirectoryOr("."); }

void StoredDirectoryAtBrowse(std::string& workDir) { workDir = CurrentDirectoryOr(workDir); }

std::string SourcePath(const std::string& workDir) { return MathcadTablePath(workDir); }

std::string ChosenFileName(const std::string& chosenPath) {
#if defined(_WIN32)
    // A colon ends the folder as well, so "C:a.inp" gives "a.inp".
    const std::size_t folderEnd = chosenPath.find_last_of("\\/:");
#else
    const std::size_t folderEnd = chosenPath.find_last_of('/');
#endif
    // A path that ends in a separator gives an empty name.
    return folderEnd == std::string::npos ? chosenPath : chosenPath.substr(folderEnd + 1);
}

ChooserSettings BrowseChooser() {
    ChooserSettings settings;
    settings.filters = {{"Input Files (*.inp)", "*.inp"}, {"All Files (*.*)", "*.*"}};
    settings.initialName = "*.inp";
    settings.defaultExtension = "inp";
    settings.mustExist = false;
    settings.showReadOnly = true;
    return settings;
}

ChooserSettings OpenDocumentChooser() {
    ChooserSettings settings;
    settings.title = "Open";
    settings.filters = {{"All Files (*.*)", "*.*"}};
    settings.mustExist = true;
    settings.showReadOnly = false;
    return settings;
}

}  // namespace quildor::form
