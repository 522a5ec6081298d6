/*
 * Converts descriptions from UTF-8 to the system code page through the file layer.
 */
#include "quildor/description_text.h"

#include "files/file_layer.h"

namespace quildor {

DescriptionBytes EncodeDescription(std::string_view utf8) {
    DescriptionBytes description;
    // DescriptionLength counts these bytes, not the UTF-8 ones.
    description.bytes = files::SystemCodePageText(utf8, description.unrepresentable);
    return description;
}

}  // namespace quildor
