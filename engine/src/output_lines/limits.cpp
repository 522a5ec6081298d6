#include "quildor/limits.h"

#include "quildor/description_text.h"

namespace quildor {

std::size_t DescriptionLength(std::string_view utf8) { return EncodeDescription(utf8).bytes.size(); }

std::size_t TargetNameLength(std::string_view utf8) {
#if defined(_WIN32)
    // One UTF-16 unit a character, two beyond the first plane (a lead byte
    // of four); continuation bytes count nothing.
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
#else
    return utf8.size();
#endif
}

}  // namespace quildor
