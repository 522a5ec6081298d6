/*
 * Puts the first difference between the lines a table gives and those of a target file into words
 * for the engineer. KindOfFoundLine sorts a target line by its number and text; DescribeDifference
 * takes both lines, their kinds and the context around them, and tries one explanation after
 * another, a changed line last. Only there are two data lines compared part by part, on spans
 * built from the shared column table. No state is kept between calls.
 */
#include "difference_terms.h"

#include <vector>

#include "output_lines/data_line_columns.h"
#include "output_lines/unit_headers.h"

namespace quildor {
namespace {

// The LF goes before the CR, so that a CR LF pair goes whole; a lone CR at the end is taken off
// too.
std::string_view WithoutLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The pair is tested first, as it also ends in LF; a lone CR counts as no line end.
std::string_view LineEndOf(std::string_view line) {
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") return "CR LF";
    if (!line.empty() && line.back() == '\n') return "LF";
    return "";
}

// "Main Box", from "U 1        Main Box  ".
std::string UnitName(std::string_view header) {
    constexpr std::string_view kLead = "U 1        ";
    if (header.substr(0, kLead.size()) == kLead) header.remove_prefix(kLead.size());
    while (!header.empty() && header.back() == ' ') header.remove_suffix(1);
    return std::string(header);
}

std::string Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

std::string Plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The columns a data line whose values fit them gives each part, in order:
// the continuation mark, the printed numbers of the table line, the
// closing blanks. Both layouts give the key and its blanks the same columns.
struct Span {
    std::size_t first;  // from 0
    std::size_t width;
    int tableNumber;  // from 1; 0 for the mark, -1 for the closing blanks
};

std::vector<Span> DataLineSpans() {
    std::vector<Span> spans;
    std::size_t column = 0;
    spans.push_back({column, columns::kLeadingBlanks, 0});
    column += columns::kLeadingBlanks;
    for (std::size_t position = 0; position < kRecordFieldCount; ++position) {
        if (!columns::Printed(position)) continue;
        const std::size_t width =
            position == columns::kKey ? columns::kKeyAndBlanks : static_cast<std::size_t>(columns::kField[position]);
        // The number counts unprinted positions too, so it is the field's place in the table line:
        // position 7 gives number 8, and FieldDifference takes the 1 off again to look the
        // position up.
        spans.push_back({column, width, static_cast<int>(position) + 1});
        column += width;
    }
    spans.push_back({column, columns::kTrailingBlanks, -1});
    return spans;
}

// Spans count columns from 0, the text from 1: first 1 and width 2 give "columns 2-3".
std::string Columns(const Span& span) {
    if (span.width == 1) return "column " + std::to_string(span.first + 1);
    return "columns " + std::to_string(span.first + 1) + "-" + std::to_string(span.first + span.width);
}

// One part of a data line that differs, as the engineer finds it in the
// table line.
std::string FieldDifference(const Span& span, std::string_view expected, std::string_view found) {
    const std::string want = Trimmed(expected.substr(span.first, span.width));
    const std::string have = Trimmed(found.substr(span.first, span.width));
    if (span.tableNumber == 0) {
        return have.empty() ? "the continuation mark V (column 1) is missing"
                            : "column 1 holds a continuation mark " + have + " that the table does not give";
    }
    if (span.tableNumber < 0) return Columns(span) + " hold \"" + have + "\" where a run leaves blanks";
    const std::size_t position = static_cast<std::size_t>(span.tableNumber - 1);
    std::string text = "number " + std::to_string(span.tableNumber);
    if (position == columns::kLineCode) text += " (the line code)";
    if (position == columns::kKey) text += " (the unit key)";
    text += ", " + Columns(span) + ", is " + (have.empty() ? "blank" : have) + " where the table gives " + want;
    if (columns::InThousandths(position)) text += " (in thousandths)";
    return text;
}

// The parts of two data lines that differ, where both have every value in
// its columns; empty where they do not.
std::string FieldDifferences(std::string_view expected, std::string_view found) {
    // Neither line carries its line end here, so that comes off the length. A value wider than its
    // columns pushes the later parts along, and the spans would cut through the wrong text; a line
    // of another length therefore gets no part-by-part account.
    constexpr std::size_t kLength = columns::kFittingLineLength - columns::kLineEnd;
    if (expected.size() != kLength || found.size() != kLength) return {};
    std::string text;
    for (const Span& span : DataLineSpans()) {
        if (expected.substr(span.first, span.width) == found.substr(span.first, span.width)) continue;
        text += (text.empty() ? "" : "; ") + FieldDifference(span, expected, found);
    }
    return text;
}

std::string DataLineOf(std::size_t tableLine) {
    return "the data line of the table's line " + std::to_string(tableLine);
}

std::string WhenTargetLonger(const DifferenceContext& context) {
    return "the target has " + Plural(context.foundFromHere, "line", "lines") + " after the last line the table gives";
}

std::string WhenTargetShorter(const TargetDifference& d, const DifferenceContext& context) {
    if (d.line == 1) return "the target is empty";
    std::string text =
        "the target ends here; the table gives " + Plural(context.expectedFromHere, "line", "lines") + " more";
    if (d.expectedKind == LineKind::DataLine) text += ", from " + DataLineOf(d.tableLine) + " on";
    return text;
}

// The expected line as the engineer knows it.
std::string Named(const TargetDifference& d) {
    // Takes each kind but a unit header for a data line; DescribeDifference has returned before
    // this for an absent or a description line.
    if (d.expectedKind == LineKind::UnitHeader) return "the unit header of the " + UnitName(d.expected);
    return DataLineOf(d.tableLine);
}

// A line of one file that the other has one line later: one line more in
// the target, or one line missing from it.
std::string WhenShifted(const TargetDifference& d, const DifferenceContext& context) {
    // Looks one line ahead only. With A, B expected and X, A found, the target's next line is the
    // expected one, so X is extra. For swapped lines, A, B expected and B, A found, both tests
    // hold and this first one decides: B is called extra.
    if (context.hasNextFound && context.nextFound == context.expectedRaw) {
        std::string here;
        if (d.foundKind == LineKind::UnitHeader) {
            here = "the unit header of the " + UnitName(d.found) + " here, which the table does not give";
        } else if (d.foundKind == LineKind::DataLine) {
            here = "a data line here that the table no longer gives (a table line taken out?)";
        } else {
            here = "a line here that no run writes";
        }
        return "the target has " + here + "; " + Named(d) + " follows it";
    }
    // The other way round: with A, B expected and B found, A is missing. Line ends count in both
    // tests, so they must match as well.
    if (context.hasNextExpected && context.nextExpected == context.foundRaw) {
        if (d.expectedKind == LineKind::UnitHeader) return Named(d) + " is missing here";
        return "the target lacks " + Named(d) + " (a table line added?)";
    }
    return {};
}

std::string WhenChanged(const TargetDifference& d) {
    if (d.expectedKind == LineKind::UnitHeader) {
        if (d.foundKind == LineKind::UnitHeader) {
            return "the unit header of the " + UnitName(d.found) + " where the table gives " + Named(d);
        }
        return Named(d) + " is missing here";
    }
    if (d.foundKind == LineKind::UnitHeader) {
        return "the target has the unit header of the " + UnitName(d.found) + " where the table gives " + Named(d);
    }
    if (d.foundKind == LineKind::Other)
        return "the target has a line here that no run writes, where the table gives " + Named(d);
    const std::string fields = FieldDifferences(d.expected, d.found);
    return fields.empty() ? Named(d) + " differs" : Named(d) + ": " + fields;
}

}  // namespace

bool IsUnitHeader(std::string_view text) {
    for (const UnitHeader& unit : UnitHeaderTable) {
        if (unit.text == text) return true;
    }
    return false;
}

LineKind KindOfFoundLine(std::string_view line, std::size_t lineNumber) {
    const std::string_view text = WithoutLineEnd(line);
    if (lineNumber == 1) return LineKind::Description;
    if (IsUnitHeader(text)) return LineKind::UnitHeader;
    // The first character alone decides: a line with a damaged number is still a data line, so its
    // parts can be compared. An empty line is Other.
    if (!text.empty() && (text.front() == ' ' || text.front() == 'V')) return LineKind::DataLine;
    return LineKind::Other;
}

std::string DescribeDifference(const TargetDifference& d, const DifferenceContext& context) {
    // The two cases with a line on one side only come first, since everything below compares or
    // names both.
    if (d.expectedKind == LineKind::None) return WhenTargetLonger(context);
    if (d.foundKind == LineKind::None) return WhenTargetShorter(d, context);
    // Equal texts leave only the line ends to differ, so the raw line is asked for its own: one
    // ending in a bare LF gives "with LF where a run writes CR LF".
    if (d.expected == d.found) {
        const std::string_view end = LineEndOf(context.foundRaw);
        return "the same text, but " + (end.empty() ? std::string("without a line end") : "with " + std::string(end)) +
               " where a run writes CR LF";
    }
    // Must stay ahead of WhenShifted and WhenChanged, whose wording would call the description a
    // data line.
    if (d.expectedKind == LineKind::Description) return "the description line is not the one -d gives";
    if (std::string shifted = WhenShifted(d, context); !shifted.empty()) return shifted;
    return WhenChanged(d);
}

}  // namespace quildor
