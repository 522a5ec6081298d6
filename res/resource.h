// Resource numbers of the Quildor window: shared by the C++ shell and by the
// Windows resource script quildor.rc, so only preprocessor definitions here.
#ifndef QUILDOR_RESOURCE_H
#define QUILDOR_RESOURCE_H

// The main window's menu, shortcut table, icon and template string.
#define IDR_MAIN 2

// Dialog templates.
#define IDD_ABOUT 100
#define IDD_CONVERT_FORM 101

// Controls of the conversion form.
#define IDC_TARGET_FILE 1000
#define IDC_BROWSE 1001
#define IDC_DESCRIPTION 1002
#define IDC_CONVERT 1003
#define IDC_SOURCE_FILE 1006

// Dialog end codes and the About box's OK button.
#define IDOK_COMMAND 1
#define IDCANCEL_COMMAND 2
// A static control that nothing addresses.
#define IDC_STATIC_NONE (-1)

// Commands of the menu and the shortcut table.
#define ID_FILE_NEW 57600
#define ID_FILE_OPEN 57601
#define ID_FILE_SAVE 57603
#define ID_EDIT_COPY 57634
#define ID_EDIT_CUT 57635
#define ID_EDIT_PASTE 57637
#define ID_EDIT_UNDO 57643
#define ID_APP_ABOUT 57664
#define ID_APP_EXIT 57665
#define ID_HELP 57670
#define ID_NEXT_PANE 57680
#define ID_PREV_PANE 57681

// String table.
#define AFX_IDS_APP_TITLE 57344
#define AFX_IDS_IDLEMESSAGE 57345

#endif
