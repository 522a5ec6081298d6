// The application's start-up, new-document and open commands, run against a
// recording stand-in for a window's steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_commands.h"
#include "resource.h"

namespace {

using quildor::form::ApplicationCommands;
using quildor::form::ChooserSettings;

// Records every step it is asked for, in order.
class RecordingApp : public ApplicationCommands {
public:
    std::vector<std::string> steps;
    bool canMake = true, canRenew = true;
    std::optional<std::string> chosen;
    std::string openError;  // empty: the file opens
    std::string path;

    void OnAppAbout() override { steps.push_back("about"); }
    void OnAppExit() override { steps.push_back("exit"); }

protected:
    // Three fields parted by line feeds. The steps show where they go: the first becomes the title
    // given to the window, the second the title given to the document, and the third is not
    // expected in a step.
    std::string TemplateString() const override { return "Window title\nDocument\nmore"; }
    bool HasDocument() const override { return m_made; }
    bool HasMainWindow() const override { return m_made; }
    // A refused make leaves m_made false, so HasDocument and HasMainWindow go on answering no, as
    // they do before the first call.
    bool MakeDocumentAndWindow(const std::string& title) override {
        steps.push_back("make " + title);
        m_made = canMake;
        return canMake;
    }
    void DropDocumentAndWindow() override {
        steps.push_back("drop");
        m_made = false;
    }
    void ConnectMainWindow() override { steps.push_back("connect"); }
    void SetDocumentTitle(const std::string& title) override { steps.push_back("title " + title); }
    bool NewDocument() override {
        steps.push_back("new");
        return canRenew;
    }
    // Agrees without recording a step, so the expected lists say nothing about whether or when it
    // was asked.
    bool SaveModified() override { return true; }
    std::string DocumentPath() const override { return path; }
    void SetDocumentPath(const std::string& newPath) override {
        steps.push_back("path " + newPath);
        path = newPath;
    }
    // Sets the error text on each call, so an empty openError also clears what the caller passed
    // in, and that same emptiness is the success result.
    bool OpenDocument(const std::string& file, std::string& error) override {
        steps.push_back("open " + file);
        error = openError;
        return openError.empty();
    }
    bool SameFile(const std::string& first, const std::string& second) const override { return first == second; }
    void UpdateForm() override { steps.push_back("update"); }
    void ShowMainWindow(bool atStartUp) override { steps.push_back(atStartUp ? "show at start" : "show"); }
    std::optional<std::string> ChooseFileToOpen(const ChooserSettings&) override {
        steps.push_back("choose");
        return chosen;
    }
    void ShowWarning(const std::string& text) override { steps.push_back("warn " + text); }
    void SaveDocument() override { steps.push_back("save"); }

private:
    bool m_made = false;
};

using Steps = std::vector<std::string>;

// The two failures differ in what must be undone. When nothing could be made, only the warning
// follows; when the made document cannot be renewed, it is dropped first, so the warning comes
// with no half-built window left.
TEST(ApplicationCommands, StartUpMakesNamesAndShowsTheWindowOrSaysItCannot) {
    RecordingApp app;
    app.OnFileNew();
    EXPECT_EQ(app.steps, (Steps{"make Window title", "title Document", "new", "connect", "update", "show at start"}));

    RecordingApp noWindow;
    noWindow.canMake = false;
    noWindow.OnFileNew();
    EXPECT_EQ(noWindow.steps, (Steps{"make Window title", "warn Failed to create empty document."}));

    RecordingApp noDocument;
    noDocument.canRenew = false;
    noDocument.OnFileNew();
    EXPECT_EQ(noDocument.steps,
              (Steps{"make Window title", "title Document", "new", "drop", "warn Failed to create empty document."}));
}

TEST(ApplicationCommands, NewAgainRenewsTheDocumentAndTheForm) {
    RecordingApp app;
    app.OnFileNew();
    // Forgets the start-up steps, so the list below holds the second command's alone: no make and
    // no connect, and a plain show.
    app.steps.clear();
    app.OnCommand(ID_FILE_NEW);
    EXPECT_EQ(app.steps, (Steps{"title Document", "new", "update", "show"}));
}

TEST(ApplicationCommands, OpenTakesTheChosenFileOnlyWhenItOpens) {
    struct Case {
        std::optional<std::string> chosen;
        std::string error, currentPath;
        Steps steps;
    };
    // The rows are cancel, a file that opens, a file that is refused, and the file already open.
    // Only the second sets the path and updates the form; the last shows the window without
    // reading the file again.
    const Case cases[] = {
        {std::nullopt, "", "", {"choose"}},
        {"/jobs/a.inp", "", "", {"choose", "open /jobs/a.inp", "path /jobs/a.inp", "update", "show"}},
        {"/jobs/a.inp",
         "Access to /jobs/a.inp was denied.",
         "",
         {"choose", "open /jobs/a.inp", "warn Access to /jobs/a.inp was denied."}},
        {"/jobs/a.inp", "", "/jobs/a.inp", {"choose", "show"}},
    };
    for (const Case& c : cases) {
        RecordingApp app;
        app.OnFileNew();
        app.steps.clear();
        app.chosen = c.chosen;
        app.openError = c.error;
        // Set directly instead of through SetDocumentPath, which would add a path step to the
        // list.
        app.path = c.currentPath;
        app.OnCommand(ID_FILE_OPEN);
        EXPECT_EQ(app.steps, c.steps) << c.chosen.value_or("(cancelled)") << " " << c.error;
    }

    // Before anything is made, Open does not even bring up the chooser.
    RecordingApp withoutWindow;
    withoutWindow.OnFileOpen();
    EXPECT_TRUE(withoutWindow.steps.empty());
}

// Fields count from 0. A trailing line feed, as in "Title\nDoc\n", leaves an empty field 2, and a
// field past the end is empty too, as field 1 of "Title" shows; leading empty fields still count,
// so "Third" is field 2.
TEST(ApplicationCommands, TemplateStringFieldsAreSeparatedByLineFeeds) {
    using quildor::form::TemplateStringField;
    EXPECT_EQ(TemplateStringField("Title\nDoc\n", 0), "Title");
    EXPECT_EQ(TemplateStringField("Title\nDoc\n", 1), "Doc");
    EXPECT_EQ(TemplateStringField("Title\nDoc\n", 2), "");
    EXPECT_EQ(TemplateStringField("Title", 1), "");
    EXPECT_EQ(TemplateStringField("\n\nThird", 2), "Third");
}

}  // namespace
