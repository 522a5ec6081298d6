// icon_png ICON FOLDER
//
// Writes each picture of the Windows icon file ICON as a PNG image,
// FOLDER/NxN/quildor.png, for the desktops that take no icon files:
// quildor.ico is the one source of the program's icon, at every size it is
// drawn at, and the PNGs of the Linux package's icon theme are made from it
// at build time.
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_png ICON FOLDER\n");
        return 2;
    }
    const QString icon = QString::fromLocal8Bit(argv[1]);
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    QImageReader reader(icon, "ico");
    int written = 0;
    do {
        const QImage picture = reader.read();
        if (picture.isNull()) {
            std::fprintf(stderr, "icon_png: %s: %s\n", argv[1], qPrintable(reader.errorString()));
            return 1;
        }
        const QString size = QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
        const QString path = folder.filePath(size + QStringLiteral("/quildor.png"));
        if (!folder.mkpath(size) || !picture.save(path, "png")) {
            std::fprintf(stderr, "icon_png: cannot write %s\n", qPrintable(path));
            return 1;
        }
        ++written;
    } while (reader.jumpToNextImage());
    if (written != reader.imageCount()) {
        std::fprintf(stderr, "icon_png: %s: read %d of its %d pictures\n", argv[1], written, reader.imageCount());
        return 1;
    }
    return 0;
}
