#pragma once

#include <exception>
#include <string>

namespace quildor {

// The text that a shell shows, with the stop icon, for whatever ended a
// conversion run early: a FileFailure's own text, "Out of memory." for
// exhausted memory, the exception's own words for anything else.
std::string RunFailureText(const std::exception& failure);
// For a failure that is not even a standard exception.
std::string RunFailureText();

// The system's reason behind it, when it is a file failure that knows one;
// empty otherwise.
std::string RunFailureReason(const std::exception& failure);

}  // namespace quildor
