#pragma once

#include <functional>
#include <memory>

class CQuildorDoc;
class CMainFrame;
class CQuildorView;

// The single-document template IDR_MAIN: which document, main window and
// form the application builds, and the template string they are named by.
struct SingleDocTemplate {
    int resourceId = 0;
    std::function<std::unique_ptr<CQuildorDoc>()> createDocument;
    std::function<std::unique_ptr<CMainFrame>()> createFrame;
    std::function<std::unique_ptr<CQuildorView>()> createView;

    // Field `index` of the template string (0: window title, 1: document name).
    static const char* StringField(int index, char* buffer, int size);
};
