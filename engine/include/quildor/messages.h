/*
 * Constant texts that a conversion run shows for its outcome or failure, defined inline so that
 * every source file including them shares one copy.
 */
#pragma once

// The program's own texts, as the users have always seen them.
namespace quildor::text {

inline constexpr const char* kTargetNameMissing = "Target filename must be entered";
inline constexpr const char* kTableNotFound = "Cannot find REINF.PRN input file";
// RunConversion joins this, the target name as given and the next text, so the blanks at the inner
// ends must stay.
inline constexpr const char* kCannotOpenTargetBefore = "Cannot open file: ";
inline constexpr const char* kCannotOpenTargetAfter = " for writing; check file attributes and permissions";
inline constexpr const char* kConversionComplete = "Data Conversion for Vornik use complete";
inline constexpr const char* kUnknownFileError = "An unknown error occurred while accessing %1.";
inline constexpr const char* kDiskFull = "Disk full while accessing %1.";
inline constexpr const char* kOutOfMemory = "Out of memory.";

}  // namespace quildor::text
