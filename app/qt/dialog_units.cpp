#include "dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

namespace quildor::shell {

int MulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    const long long rounded = product >= 0 ? (product + half) / c : (product - half) / c;
    return static_cast<int>(rounded);
}

namespace {

// The average width is that of the fifty-two letters, in whole pixels.
int AverageCharWidth(const QFontMetrics& metrics) {
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = metrics.horizontalAdvance(letters);
    return (width / 26 + 1) / 2;
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    m_baseX = AverageCharWidth(metrics);
    m_baseY = metrics.ascent() + metrics.descent();
}

DialogUnits::DialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}

int DialogUnits::ToPixelsX(int dluX) const { return MulDiv(dluX, m_baseX, 4); }
int DialogUnits::ToPixelsY(int dluY) const { return MulDiv(dluY, m_baseY, 8); }

QPoint DialogUnits::ToPixels(QPoint dlu) const { return {ToPixelsX(dlu.x()), ToPixelsY(dlu.y())}; }

QSize DialogUnits::ToPixels(QSize dlu) const { return {ToPixelsX(dlu.width()), ToPixelsY(dlu.height())}; }

QRect DialogUnits::ToPixels(const QRect& dlu) const { return {ToPixels(dlu.topLeft()), ToPixels(dlu.size())}; }

QFont DialogFont(const char* face, int pointSize) {
    // MS Sans Serif is not on every desktop. In its place the first of these
    // that is installed: faces of like width, whose 8-point size gives the
    // same dialog units (6 x 13 pixels at 96 dots per inch) or nearly.
    static const char* const kCandidates[] = {"Microsoft Sans Serif", "Arial", "Liberation Sans",
                                              "DejaVu Sans Condensed", "DejaVu Sans"};
    const QStringList installed = QFontDatabase::families();
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setFamily(QString::fromLatin1(face));
    if (!installed.contains(QString::fromLatin1(face))) {
        for (const char* candidate : kCandidates) {
            if (installed.contains(QString::fromLatin1(candidate))) {
                font.setFamily(QString::fromLatin1(candidate));
                break;
            }
        }
    }
    // Points become whole pixels at the screen's resolution, as the dialog
    // manager sizes its fonts.
    qreal dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) dpi = screen->logicalDotsPerInchY();
    font.setPixelSize(MulDiv(pointSize, qRound(dpi), 72));
    return font;
}

}  // namespace quildor::shell
