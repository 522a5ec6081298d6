/*
 * Turns the argument list into a CommandLine that is either ready to run or a UsageError carrying
 * its sentence. One pass over the arguments fills the fields, and only then are the rules checked
 * that depend on several of them, followed by the description's characters and the lengths. The
 * first rule broken ends the parse, so a caller gets one error at a time. Help and version
 * requests return from inside the pass, before those later checks.
 */
#include "command_line.h"

#include <cstdio>

#include "quildor/description_text.h"
#include "quildor/limits.h"
#include "quildor/paths.h"

namespace {

// Starts from a fresh CommandLine, so nothing parsed before the error survives in the result: only
// action and error carry meaning.
CommandLine Fail(std::string message) {
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.error = std::move(message);
    return line;
}

// "U+0416" for the UTF-8 character at the text's start.
std::string CodePoint(const std::string& utf8) {
    // Bytes past the end read as 0, so a text shorter than its first byte promises is never
    // overrun. The cast matters where char is signed: 0xD0 would otherwise become a negative
    // number and fail the comparisons below.
    const auto byte = [&](std::size_t i) -> unsigned {
        return static_cast<unsigned char>(i < utf8.size() ? utf8[i] : 0);
    };
    unsigned value = byte(0);
    if (value >= 0xF0) {
        value = ((value & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    } else if (value >= 0xE0) {
        value = ((value & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    } else if (value >= 0xC0) {
        // For U+0416, bytes 0xD0 0x96: 0xD0 & 0x1F is 0x10, shifted by 6 gives 0x400, and 0x96 &
        // 0x3F adds 0x16.
        value = ((value & 0x1F) << 6) | (byte(1) & 0x3F);
    }
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", value);
    return text;
}

// What in the text the window's description box cannot take, said for a
// message: "the control character U+001B" (C0, DEL or C1) or "a byte 0xFF
// that is not UTF-8"; empty when there is nothing.
std::string UntypableCharacter(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
        const unsigned lead = byte(0);
        // The bytes the character takes, and the range of its second byte
        // that keeps to the shortest form, short of the surrogates and of
        // U+10FFFF.
        std::size_t length = 0;
        // Continuation bytes 0x80 to 0xBF, the overlong leads 0xC0 and 0xC1, and 0xF5 upwards keep
        // length 0, which counts as not whole below.
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead < 0xF5) {
            length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        }
        const unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        // For example 0xED 0xA0 0x80 would decode to the surrogate U+D800; the upper bound 0x9F
        // turns it away at its second byte.
        const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        // A character cut off by the end of the text fails here, before the loop could read past
        // it. i is below size(), so the subtraction cannot wrap.
        bool whole = length > 0 && length <= text.size() - i;
        for (std::size_t k = 1; whole && k < length; ++k) {
            whole = k == 1 ? byte(k) >= low && byte(k) <= high : (byte(k) & 0xC0) == 0x80;
        }
        if (!whole) {
            char named[8];
            // The lead byte is named even when a later byte is the bad one: 0xC3 0x28 is reported
            // as 0xC3.
            std::snprintf(named, sizeof named, "0x%02X", lead);
            return std::string("a byte ") + named + " that is not UTF-8";
        }
        // C1 is U+0080 to U+009F: 0xC2 0x80 to 0xC2 0x9F.
        const bool control = length == 1 ? lead < 0x20 || lead == 0x7F : lead == 0xC2 && byte(1) <= 0x9F;
        if (control) return "the control character " + CodePoint(text.substr(i, length));
        i += length;
    }
    return {};
}

#if defined(_WIN32)
constexpr const char* kTargetNameUnits = " characters";  // UTF-16 units, as Windows counts a name
constexpr const char* kSeparators = "\\/:";              // a drive's letter too
#else
constexpr const char* kTargetNameUnits = " bytes";
constexpr const char* kSeparators = "/";
#endif

// What the command line breaks of the rules for several folders and for
// --check; empty when nothing.
std::string CheckRule(const CommandLine& line, bool targetGiven) {
    const bool check = line.action == CommandLine::Action::Check;
    if (line.workDirs.size() > 1 && !check) return "-C may be given more than once only with --check";
    if (!check) return {};
    if (line.target == "-") return "--check compares with a file; TARGET cannot be -";
    if (line.workDirs.size() > 1 && line.target.find_first_of(kSeparators) != std::string::npos) {
        return "with several -C, TARGET is a name in each folder, without a folder of its own";
    }
    // Reached only with several folders. An empty name with a single folder passes this function.
    if (line.workDirs.size() > 1 && targetGiven && line.target.empty()) return "the target name is empty";
    return {};
}

}  // namespace

// An explicit -C with an empty value arrives as the same empty text as no -C, and so means the
// current directory too.
std::string AbsoluteWorkDir(const std::string& directory) {
    if (directory.empty()) return quildor::CurrentDirectoryOr(".");
    return quildor::MakeAbsolute(directory);
}

// The extern declaration in command_line.h gives this const pointer external linkage; without it
// the name would be local to this file. The 78 and reinf.inp in the text are written by hand and
// must change together with kDescriptionLimit and kDefaultTargetFile.
const char* const kUsage =
    "Usage: quildor-convert [-C DIR] [-d TEXT] [--strict] [TARGET]\n"
    "  or:  quildor-convert --check [-C DIR]... [-d TEXT] [--strict] [TARGET]\n"
    "Converts the Mathcad table REINF.PRN into a rebar input file, as the\n"
    "Quildor window does.\n"
    "\n"
    "  -C DIR      the folder that holds REINF.PRN (default: the current folder)\n"
    "  -d TEXT     the project description, at most 78 bytes, one line\n"
    "  --strict    write nothing when the table looks wrong (see the warnings)\n"
    "  TARGET      the file to write (default: reinf.inp, in the current folder);\n"
    "              - writes the file's bytes to standard output\n"
    "  --check     write nothing; say whether TARGET holds what the table gives\n"
    "              now: \"TARGET: current\", or \"TARGET: differs at line N\" with\n"
    "              both lines and what differs. The description line is compared\n"
    "              only with -d. With several -C, TARGET (a bare name, default\n"
    "              reinf.inp) is looked for in each DIR beside its table, and each\n"
    "              DIR gets one line: \"DIR: current\", \"DIR: differs at line N\"\n"
    "  -h, --help  this text\n"
    "  --version   the program's version\n"
    "\n"
    "Exit status: 0 converted (--check: current), 1 not, 2 usage error.\n";

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool targetGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is too short to be an option and so becomes TARGET. After "--" everything is
        // a target, even a name such as "-x".
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (isOption && argument == "--") {
            optionsEnded = true;
        } else if (isOption && (argument == "-h" || argument == "--help")) {
            // An error in an earlier argument still wins, since Fail has returned by then;
            // arguments after this one are not looked at.
            line.action = CommandLine::Action::Help;
            return line;
        } else if (isOption && argument == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (isOption && argument == "--strict") {
            line.strict = true;
        } else if (isOption && argument == "--check") {
            line.action = CommandLine::Action::Check;
        } else if (isOption && (argument == "-C" || argument == "-d")) {
            // The next argument is taken as the value whatever it looks like: "-d --strict" sets
            // the description to "--strict" and leaves strict off.
            if (i + 1 == arguments.size()) return Fail("option " + argument + " needs a value");
            if (argument == "-C") {
                // workDir keeps the last -C, while workDirs keeps them all.
                line.workDir = arguments[++i];
                line.workDirs.push_back(line.workDir);
            } else {
                line.description = arguments[++i];
                // Tells an empty -d apart from none, which the empty description alone could not.
                line.descriptionGiven = true;
            }
        } else if (isOption) {
            return Fail("unknown option " + argument);
        } else if (targetGiven) {
            return Fail("only one TARGET may be given");
        } else {
            line.target = argument;
            targetGiven = true;
        }
    }
    // Waits for the end of the loop because --check may stand after the -C options or the target
    // it governs.
    if (const std::string wrong = CheckRule(line, targetGiven); !wrong.empty()) return Fail(wrong);
    // Comes before UntypableCharacter, which would also refuse CR and LF, but as control
    // characters by code.
    if (line.description.find_first_of("\r\n") != std::string::npos) {
        return Fail("the description must be one line");
    }
    if (const std::string untypable = UntypableCharacter(line.description); !untypable.empty()) {
        return Fail("the description holds " + untypable);
    }
    // The run's limits, counted as the window counts them: the description
    // in the bytes the file will hold, the target name in what the
    // platform's names are made of.
    const quildor::DescriptionBytes description = quildor::EncodeDescription(line.description);
    if (!description.unrepresentable.empty()) {
        return Fail("the description holds \"" + description.unrepresentable + "\" (" +
                    CodePoint(description.unrepresentable) + "), which the system's code page cannot hold");
    }
    // Bytes, not characters: where the file holds UTF-8, 40 Cyrillic letters make 80 bytes and are
    // refused.
    if (description.bytes.size() > quildor::kDescriptionLimit) {
        return Fail("the description has " + std::to_string(description.bytes.size()) + " bytes; it may have at most " +
                    std::to_string(quildor::kDescriptionLimit));
    }
    if (const std::size_t length = quildor::TargetNameLength(line.target); length > quildor::kTargetFileLimit) {
        return Fail("the target name has " + std::to_string(length) + kTargetNameUnits + "; it may have at most " +
                    std::to_string(quildor::kTargetFileLimit));
    }
    return line;
}
