#pragma once

// The file layer's switches for tests, in one place: no program sets them.

namespace quildor::files {

namespace testing {
// Makes NewFile act as on a file system that refuses unnamed files, so that
// the content is written under a hidden temporary name.
void RefuseUnnamedFiles(bool refuse);
// Makes the next replacement of an existing file on Windows fail with this
// error code, as the system's rename can fail. 0: no failure.
void FailNextReplace(unsigned long code);
// Calls HOOK with the name of each step of a commit as the run reaches it
// ("written", "finished", "replacing", "replaced"; on Windows "kept"
// between the first two), so that a test can end the run there.
void OnCommitStep(void (*hook)(const char* step));
// Where a commit reaches a step: calls the hook, if any.
void ReachedCommitStep(const char* step);
}  // namespace testing

}  // namespace quildor::files
