/*
 * Answers path questions through the file layer, giving the caller's fallback when no current
 * directory is found.
 */
#include "quildor/paths.h"

#include "files/file_layer.h"

namespace quildor {

std::string CurrentDirectoryOr(const std::string& fallback) { return files::CurrentDirectory().value_or(fallback); }

std::string MakeAbsolute(const std::string& path) { return files::AbsolutePath(path); }

}  // namespace quildor
