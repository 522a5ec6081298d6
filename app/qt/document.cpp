#include "document.h"

#include <QDataStream>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "string_table.h"

CQuildorDoc::CQuildorDoc() = default;
CQuildorDoc::~CQuildorDoc() = default;

bool CQuildorDoc::OnNewDocument() {
    m_pathName.clear();
    return true;
}

bool CQuildorDoc::OnOpenDocument(const QString& path, QString& error) {
    errno = 0;
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        const char* text = quildor::res::kFailedToOpenDocument;
        if (errno == ENOENT) text = quildor::res::kFileNotFound;
        if (errno == EACCES || errno == EPERM) text = quildor::res::kFileAccessDenied;
        error = QString::fromLatin1(text);
        if (error.contains(QLatin1String("%1"))) error = error.arg(QDir::toNativeSeparators(path));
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
