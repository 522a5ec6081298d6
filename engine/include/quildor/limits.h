#pragma once

#include <cstddef>
#include <string_view>

// The limits of the run's two texts and how they count, the same for the
// window and quildor-convert: properties of the rebar input file and of the
// platform's file names, not of a form.
namespace quildor {

// The description line holds at most this many bytes of description, in the
// code page it is written in (the ANSI code page on Windows, UTF-8 elsewhere).
inline constexpr std::size_t kDescriptionLimit = 78;
// A target name holds at most this many of what the platform's file names
// are made of: UTF-16 units on Windows, bytes elsewhere.
inline constexpr std::size_t kTargetFileLimit = 255;

// The target when none is named.
inline constexpr const char* kDefaultTargetFile = "reinf.inp";

// The lengths of UTF-8 texts as those limits count them.
std::size_t DescriptionLength(std::string_view utf8);
std::size_t TargetNameLength(std::string_view utf8);

}  // namespace quildor
