#pragma once

// The left files of the Windows backend: the removal of what ended runs
// left beside a target (policy::IsLeftFileOf).

#include <string>

namespace quildor::files {

// Removes what runs that were ended before their file took the name TARGET
// left in FOLDER (a power cut, or an end between the steps of a commit),
// now that this run's file holds that name: files of this program written
// for TARGET, in any case, that no live run holds (a live run holds its own
// open without sharing). Files written for any other name are not touched.
void RemoveLeftFilesOf(const std::wstring& folder, const std::string& target);

}  // namespace quildor::files
