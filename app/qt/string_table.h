#pragma once

#include "resource_tables.h"

// The texts of the window's string table as quildor.rc has them, and the
// window's texts that stand in no resource.
namespace quildor::res {

// Seven fields for the single-document template: window title, document name,
// document type, filter name, filter extension, type id, type name.
inline constexpr const char* kMainTemplateString = String(IDR_MAIN);

// The application's display name: the caption of every message box.
inline constexpr const char* kAppTitle = String(AFX_IDS_APP_TITLE);
inline constexpr const char* kIdleMessage = String(AFX_IDS_IDLEMESSAGE);

// The main window's own title; it never shows the document's name.
inline constexpr const char* kMainWindowTitle = "Mathcad to Rebar Format Conversion v2.2";

// Shown when start-up cannot build the document, the window or the form.
inline constexpr const char* kFailedToCreateEmptyDocument = "Failed to create empty document.";

// Shown when the file picked for the open command cannot be read.
inline constexpr const char* kFileNotFound = "%1 was not found.";
inline constexpr const char* kFileAccessDenied = "Access to %1 was denied.";
inline constexpr const char* kFailedToOpenDocument = "Failed to open document.";

// Title and filter of the document's open chooser.
inline constexpr const char* kOpenTitle = "Open";
inline constexpr const char* kAllFilesFilter = "All Files (*.*)";

}  // namespace quildor::res
