#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace quildor::shell {

// Rounds a * b / c to the nearest whole number, halves away from zero.
int MulDiv(int a, int b, int c);

// Dialog units of one dialog font: a horizontal unit is a quarter of the
// font's average character width, a vertical unit an eighth of its height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int baseX, int baseY);

    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }

    int ToPixelsX(int dluX) const;
    int ToPixelsY(int dluY) const;
    QPoint ToPixels(QPoint dlu) const;
    QSize ToPixels(QSize dlu) const;
    QRect ToPixels(const QRect& dlu) const;

private:
    int m_baseX;
    int m_baseY;
};

// The font a template asks for, at its point size on the primary screen.
// Where the face is missing, the nearest sans-serif face of similar metrics.
QFont DialogFont(const char* face, int pointSize);

}  // namespace quildor::shell
