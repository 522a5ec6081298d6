#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quildor/limits.h"

// The conversion form's rules that need no window: its limits and how they
// count, where its folders and files are, and what its file choosers are
// asked. Both windows (Qt on Linux, Win32 on Windows) and quildor-convert
// take them from here.
namespace quildor::form {

// The form's two edit boxes that have a limit.
enum class Field {
    Description,  // the project description, written on the description line
    TargetFile,   // the name of the file to write
};

// The limits are the run's (quildor/limits.h), as quildor-convert has them.
using quildor::kDefaultTargetFile;
using quildor::kDescriptionLimit;
using quildor::kTargetFileLimit;
inline constexpr std::size_t LimitOf(Field field) {
    return field == Field::Description ? kDescriptionLimit : kTargetFileLimit;
}

// How a field's limit counts its text (UTF-8): DescriptionLength or
// TargetNameLength.
std::size_t LimitLength(Field field, std::string_view utf8);

// The first character (UTF-8) of `utf8` that the field cannot hold, or
// nothing: the description holds only what the code page can write.
std::optional<std::string> UnholdableCharacter(Field field, std::string_view utf8);

// How many UTF-16 units at the start of `text` make whole characters whose
// length together is at most `room`, as the field counts it; a surrogate
// pair is never split.
std::size_t FittingLength(Field field, std::u16string_view text, std::size_t room);

// The message of a box whose text is past its limit: "Please enter no more
// than 78 characters."
std::string LimitMessage(std::size_t limit);

// The stored working directory when the form is made: the current
// directory, or "." where it cannot be read, so that the table is still
// looked for where the program was started.
std::string StoredDirectoryAtStart();
// Taken again at every Browse, before the chooser opens; a directory that
// cannot be read leaves the stored one as it was.
void StoredDirectoryAtBrowse(std::string& workDir);
// The table's path as the source box shows it and the run opens it: the
// stored directory, the platform's separator and "reinf.prn".
std::string SourcePath(const std::string& workDir);
// What an accepted Browse puts in the target box: the chosen file's name
// alone, never its folder (the chooser has made that folder current).
std::string ChosenFileName(const std::string& chosenPath);

// One entry of a chooser's file-type list: the name shown and the pattern
// that it lists, "*.*" meaning every file.
struct ChooserFilter {
    std::string label;
    std::string pattern;
};

// What the program asks of the platform's open-file chooser.
struct ChooserSettings {
    std::string title;                   // empty: the platform's title for an open chooser
    std::vector<ChooserFilter> filters;  // the first is selected at the start
    std::string initialName;
    std::string defaultExtension;  // added to a name typed without one
    bool mustExist = false;
    bool showReadOnly = false;  // the read-only check box, whose state is ignored
};

// Browse: "Input Files (*.inp)" and "All Files (*.*)", "*.inp" to start
// with, "inp" added, any name taken, the read-only check box shown.
ChooserSettings BrowseChooser();
// The open command's chooser: titled "Open", every file, an existing one
// only, no read-only check box.
ChooserSettings OpenDocumentChooser();

}  // namespace quildor::form
