#pragma once

#include <QObject>
#include <QString>

class QDataStream;

// The document of the single-document window. It has no content and is
// never modified; it exists because the window is built around one.
class CQuildorDoc : public QObject {
    Q_OBJECT
public:
    CQuildorDoc();
    ~CQuildorDoc() override;

    // The new-document step: empties the (empty) contents and the path.
    virtual bool OnNewDocument();
    // The open step for a file picked with the open command: the file is
    // opened for reading and closed again, nothing being read. On failure
    // `error` holds the message for the user.
    virtual bool OnOpenDocument(const QString& path, QString& error);
    // Stores nothing and loads nothing.
    virtual void Serialize(QDataStream& archive);

    // Never modified, so it may always be discarded without a question.
    bool IsModified() const { return false; }
    bool SaveModified() { return true; }

    // The save command: there is nothing to save, so no file is touched.
    void OnFileSave() {}

    const QString& GetTitle() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    const QString& GetPathName() const { return m_pathName; }
    // The path of an opened file; the title becomes the file's name.
    void SetPathName(const QString& path);

private:
    QString m_title;
    QString m_pathName;
};
