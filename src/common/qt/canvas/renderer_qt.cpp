#include "common/qt/canvas/renderer_qt.h"

#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QScreen>

#include <algorithm>
#include <climits>

void RendererQt::DrawRectangle(float x, float y, float width, float height)
{
    if (!mpPainter)
        return;
    // Each value is truncated before the sum.
    int const x0 = int(x);
    int const y0 = int(y);
    QRect const rect(QPoint(x0, y0), QPoint(x0 + int(width) - 1, y0 + int(height) - 1));
    mpPainter->drawRects(&rect, 1);
}

void RendererQt::DrawPoints(RendererPoints const& points)
{
    if (!mpPainter)
        return;
    int const n = std::min({points.mCount, int(points.mXY.size() / 2), int(points.mColors.size() / 4)});
    for (int i = 0; i < n; ++i) {
        unsigned char const* c = &points.mColors[std::size_t(4 * i)];
        QColor const color(c[2], c[1], c[0], c[3]);
        mpPainter->setPen(QPen(QBrush(color), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        mpPainter->drawPoint(int(points.mXY[std::size_t(2 * i)]), int(points.mXY[std::size_t(2 * i + 1)]));
    }
}

void RendererQt::SetColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    if (mpPainter)
        mpPainter->setPen(QColor(r, g, b, a));
}

int RendererQt::GetScreenWidth()
{
    QScreen const* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry().width() : 0;
}

int RendererQt::GetScreenHeight()
{
    QScreen const* screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry().height() : 0;
}

int RendererQt::GetScreenPixelRatio()
{
    QScreen const* screen = QGuiApplication::primaryScreen();
    return screen ? int(screen->devicePixelRatio()) : 1;
}

int RendererQt::GetMaxSize()
{
    return INT_MAX;
}
