#pragma once

#include <string>
#include <string_view>

namespace quildor {

// The project description as the rebar input file holds it. The rebar
// program reads it as the programs of its time do: on Windows in the
// system's ANSI code page, elsewhere as UTF-8, the text's own bytes.
struct DescriptionBytes {
    std::string bytes;
    // The first character (as UTF-8) that the code page cannot hold; empty
    // when it holds them all.
    std::string unrepresentable;
};

DescriptionBytes EncodeDescription(std::string_view utf8);

}  // namespace quildor
