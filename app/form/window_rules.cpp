/*
 * Works out sizes and positions as plain numbers, words the failure to open a document, and runs
 * commands behind a catch of their exceptions. Nothing here touches a window: callers pass in the
 * measurements and the function that shows a failure, and they apply the results themselves.
 */
#include "window_rules.h"

#include <algorithm>
#include <exception>

#include "quildor/run_failure.h"

namespace quildor::form {
namespace {

// Above this screen-font height the window takes its larger size.
constexpr int kLargeFontThreshold = 17;

}  // namespace

WindowPlacement MainWindowPlacement(int screenFontHeight) {
    // A height of 17 still gives 400 by 250; from 18 on it is 480 by 300.
    const bool large = screenFontHeight > kLargeFontThreshold;
    return {100, 100, large ? 480 : 400, large ? 300 : 250};
}

WindowPlacement MainWindowPlacement(int screenFontHeight, int formWidth, int formHeight) {
    return FittedToForm(MainWindowPlacement(screenFontHeight), formWidth, formHeight);
}

WindowPlacement FittedToForm(WindowPlacement place, int formWidth, int formHeight) {
    // Each way on its own: a form that needs more height keeps the width.
    place.cx = std::max(place.cx, formWidth);
    place.cy = std::max(place.cy, formHeight);
    return place;
}

// Keeps the span centred on its owner by shrinking it, though not below `minimum`, and moves it
// off centre only when that is not enough. On a screen from 0 to 1000 with the owner at 100, 400
// wide, the centre is 300 and the room 600: an extent of 700 becomes 600 and starts at 0. With a
// minimum of 650 it would start at -25 and is moved to 0.
Span CentredSpan(int ownerStart, int ownerExtent, int extent, int minimum, int screenStart, int screenExtent) {
    const int centre = ownerStart + ownerExtent / 2;
    const int room = 2 * std::min(centre - screenStart, screenStart + screenExtent - centre);
    if (extent > room) extent = std::max(room, minimum);
    int start = centre - extent / 2;
    start = std::min(start, screenStart + screenExtent - extent);
    // Done last, so a span wider than the screen keeps its beginning visible and runs over the far
    // end.
    start = std::max(start, screenStart);
    return {start, extent};
}

std::string OpenFailureText(OpenFailure failure, const std::string& path) {
    std::string text = failure == OpenFailure::NotFound       ? "%1 was not found."
                       : failure == OpenFailure::AccessDenied ? "Access to %1 was denied."
                                                              : "Failed to open document.";
    const std::size_t place = text.find("%1");
    // Replaced once, so a "%1" within the path itself stays as it is; the general text has no
    // place for a path.
    if (place != std::string::npos) text.replace(place, 2, path);
    return text;
}

ShownIcon IconShown(MessageIcon icon) { return icon == MessageIcon::Stop ? ShownIcon::Stop : ShownIcon::Exclamation; }

void RunCommand(const std::function<void()>& command, const std::function<void(const std::string&)>& showFailure) {
    try {
        command();
    } catch (const std::exception& failure) {
        // A file failure, exhausted memory: the command ends, the window stays.
        showFailure(RunFailureText(failure));
    } catch (...) {
        showFailure(RunFailureText());
    }
}

}  // namespace quildor::form
