#pragma once

#include <string>

// The document of the single-document window. It has no content and is
// never modified; it exists because the window is built around one.
class CQuildorDoc {
public:
    CQuildorDoc();
    virtual ~CQuildorDoc();
    CQuildorDoc(const CQuildorDoc&) = delete;
    CQuildorDoc& operator=(const CQuildorDoc&) = delete;

    // The new-document step: empties the (empty) contents and the path.
    virtual bool OnNewDocument();
    // The open step for a file picked with the open command: the file is
    // opened for reading and closed again, nothing being read. On failure
    // `error` holds the message for the user.
    virtual bool OnOpenDocument(const std::wstring& path, std::string& error);

    // Never modified, so it may always be discarded without a question.
    bool IsModified() const { return false; }
    bool SaveModified() { return true; }

    // The save command: there is nothing to save, so no file is touched.
    void OnFileSave() {}

    const std::wstring& GetTitle() const { return m_title; }
    void SetTitle(const std::wstring& title) { m_title = title; }
    const std::wstring& GetPathName() const { return m_pathName; }
    // The path of an opened file; the title becomes the file's name.
    void SetPathName(const std::wstring& path);

private:
    std::wstring m_title;
    std::wstring m_pathName;
};
