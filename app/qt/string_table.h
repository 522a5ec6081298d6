#pragma once

#include "resource_tables.h"

// The texts of the window's string table as quildor.rc has them.
namespace quildor::res {

// Seven fields for the single-document template: window title, document name,
// document type, filter name, filter extension, type id, type name.
inline constexpr const char* kMainTemplateString = String(IDR_MAIN);

// The application's display name: the caption of every message box.
inline constexpr const char* kAppTitle = String(AFX_IDS_APP_TITLE);
inline constexpr const char* kIdleMessage = String(AFX_IDS_IDLEMESSAGE);

}  // namespace quildor::res
