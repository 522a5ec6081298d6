/*
 * Keeps the document's path and title, and tests whether a picked file can be opened.
 * OnOpenDocument changes neither of them; SetPathName is a separate step that sets both.
 */
#include "document.h"

#include <QDataStream>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "window_rules.h"

CQuildorDoc::CQuildorDoc() = default;
CQuildorDoc::~CQuildorDoc() = default;

bool CQuildorDoc::OnNewDocument() {
    // Only the path is emptied; the title stays as it was.
    m_pathName.clear();
    return true;
}

bool CQuildorDoc::OnOpenDocument(const QString& path, QString& error) {
    // Cleared first, because standard C does not oblige fopen to set errno, and an old ENOENT
    // would then pass for a missing file.
    errno = 0;
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        using quildor::form::OpenFailure;
        const OpenFailure failure = errno == ENOENT                     ? OpenFailure::NotFound
                                    : errno == EACCES || errno == EPERM ? OpenFailure::AccessDenied
                                                                        : OpenFailure::Other;
        error = QString::fromStdString(
            quildor::form::OpenFailureText(failure, QDir::toNativeSeparators(path).toStdString()));
        return false;
    }
    std::fclose(file);
    return true;
}

void CQuildorDoc::Serialize(QDataStream&) {}

void CQuildorDoc::SetPathName(const QString& path) {
    m_pathName = path;
    m_title = QFileInfo(path).fileName();
}
