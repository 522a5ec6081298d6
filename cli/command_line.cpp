#include "command_line.h"

#include <cstdio>

#include "quildor/paths.h"
#include "quildor/description_text.h"

namespace {

// The window's boxes hold no more than these, in bytes.
constexpr std::size_t kDescriptionLimit = 78;
constexpr std::size_t kTargetLimit = 255;

CommandLine Fail(std::string message) {
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.error = std::move(message);
    return line;
}

// "U+0416" for the UTF-8 character at the text's start.
std::string CodePoint(const std::string& utf8) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(i < utf8.size() ? utf8[i] : 0); };
    unsigned value = byte(0);
    if (value >= 0xF0) {
        value = ((value & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    } else if (value >= 0xE0) {
        value = ((value & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    } else if (value >= 0xC0) {
        value = ((value & 0x1F) << 6) | (byte(1) & 0x3F);
    }
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", value);
    return text;
}

}  // namespace

std::string AbsoluteWorkDir(const std::string& directory) {
    if (directory.empty()) return quildor::CurrentDirectoryOr(".");
    return quildor::MakeAbsolute(directory);
}

const char* const kUsage =
    "Usage: quildor-convert [-C DIR] [-d TEXT] [--strict] [TARGET]\n"
    "Converts the Mathcad table REINF.PRN into a rebar input file, as the\n"
    "Quildor window does.\n"
    "\n"
    "  -C DIR      the folder that holds REINF.PRN (default: the current folder)\n"
    "  -d TEXT     the project description, at most 78 bytes, one line\n"
    "  --strict    write nothing when the table looks wrong (see the warnings)\n"
    "  TARGET      the file to write (default: reinf.inp, in the current folder);\n"
    "              - writes the file's bytes to standard output\n"
    "  -h, --help  this text\n"
    "  --version   the program's version\n"
    "\n"
    "Exit status: 0 converted, 1 not converted, 2 usage error.\n";

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool targetGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (isOption && argument == "--") {
            optionsEnded = true;
        } else if (isOption && (argument == "-h" || argument == "--help")) {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (isOption && argument == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (isOption && argument == "--strict") {
            line.strict = true;
        } else if (isOption && (argument == "-C" || argument == "-d")) {
            if (i + 1 == arguments.size()) return Fail("option " + argument + " needs a value");
            (argument == "-C" ? line.workDir : line.description) = arguments[++i];
        } else if (isOption) {
            return Fail("unknown option " + argument);
        } else if (targetGiven) {
            return Fail("only one TARGET may be given");
        } else {
            line.target = argument;
            targetGiven = true;
        }
    }
    if (line.description.find_first_of("\r\n") != std::string::npos) {
        return Fail("the description must be one line");
    }
    // The limit counts the bytes the file will hold.
    const quildor::DescriptionBytes description = quildor::EncodeDescription(line.description);
    if (!description.unrepresentable.empty()) {
        return Fail("the description holds \"" + description.unrepresentable + "\" (" +
                    CodePoint(description.unrepresentable) +
                    "), which the system's code page cannot hold");
    }
    if (description.bytes.size() > kDescriptionLimit) {
        return Fail("the description has " + std::to_string(description.bytes.size()) +
                    " bytes; it may have at most 78");
    }
    if (line.target.size() > kTargetLimit) {
        return Fail("the target name has " + std::to_string(line.target.size()) +
                    " bytes; it may have at most 255");
    }
    return line;
}
