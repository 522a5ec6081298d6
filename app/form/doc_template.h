#pragma once

#include <functional>
#include <memory>

namespace quildor::form {

// The single-document template: which document, main window and form the
// application builds, and the resource id of the template string they are
// named by (application_commands.h reads its fields).
template <class Document, class Frame, class View>
struct SingleDocTemplate {
    int resourceId = 0;
    std::function<std::unique_ptr<Document>()> createDocument;
    std::function<std::unique_ptr<Frame>()> createFrame;
    std::function<std::unique_ptr<View>()> createView;

    // The program's own template: its document, main window and form.
    static SingleDocTemplate Standard(int resourceId) {
        return {resourceId, [] { return std::make_unique<Document>(); }, [] { return std::make_unique<Frame>(); },
                [] { return std::make_unique<View>(); }};
    }
};

}  // namespace quildor::form
