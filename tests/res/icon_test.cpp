// The icon theme's pictures, as the Linux package installs them (made from
// quildor.ico at build time): each size stands on a transparent background,
// so that a dark panel shows the picture and no grey square around it, and
// the picture itself is opaque.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

namespace {

class IconPicture : public ::testing::TestWithParam<int> {};

TEST_P(IconPicture, StandsOnATransparentBackground) {
    const int size = GetParam();
    const QString path = QStringLiteral(ICON_FOLDER "/%1x%1/quildor.png").arg(size);
    const QImage picture = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(picture.isNull()) << path.toStdString();
    ASSERT_EQ(picture.size(), QSize(size, size));
    const int last = size - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)}) {
        EXPECT_EQ(qAlpha(picture.pixel(corner)), 0) << size << " at " << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(qAlpha(picture.pixel(size / 2, size / 2)), 255) << size;
    // No pixel of the old opaque grey tile is left anywhere.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            ASSERT_NE(picture.pixel(x, y), qRgba(0xc0, 0xc0, 0xc0, 0xff)) << size << " at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachSize, IconPicture, ::testing::Values(16, 24, 32, 48, 64, 128, 256));

}  // namespace
