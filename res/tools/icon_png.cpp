// icon_png ICON PNG
//
// Writes the picture of the Windows icon file ICON as a PNG image, for the
// desktops that take no icon files: quildor.ico is the one source of the
// program's icon, and the PNG that the Linux package installs is made from
// it at build time.
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_png ICON PNG\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]), "ico");
    const QImage picture = reader.read();
    if (picture.isNull()) {
        std::fprintf(stderr, "icon_png: %s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    if (!picture.save(QString::fromLocal8Bit(argv[2]), "png")) {
        std::fprintf(stderr, "icon_png: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
