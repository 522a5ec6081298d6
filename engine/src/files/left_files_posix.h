#pragma once

// The left files of the POSIX backend: the lock that tells other runs that
// a hidden name is a live run's, and the removal of what ended runs left
// (policy::IsLeftFileOf).

#include <string>

namespace quildor::files {

// A second open of the same file, which holds the lock that tells other
// runs that its hidden name is not stale. Its own open, so that closing the
// written one (and learning of its failure) does not drop the lock.
int OpenLock(int fd);

// Whether NAME in FOLDER is still the file open as FD.
bool NameIsFile(int folder, const std::string& name, int fd);

// Removes what runs that were ended before their file took the name TARGET
// left in FOLDER (a SIGKILL or a power cut between the steps of a commit),
// now that this run's file holds that name: files of this program written
// for TARGET that no live run holds (a live run holds a lock on its own).
// Files written for any other name are not touched. Nothing here can fail
// the run; it allocates nothing.
void RemoveLeftFilesOf(int folder, const std::string& target);

}  // namespace quildor::files
