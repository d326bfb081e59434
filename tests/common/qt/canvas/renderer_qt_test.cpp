#include "common/qt/canvas/renderer_qt.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <climits>

namespace {

QImage blank()
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

TEST(RendererQt, RectangleCornersAreTruncatedBeforeTheSum)
{
    QImage drawn = blank();
    {
        QPainter painter(&drawn);
        RendererQt renderer;
        renderer.mpPainter = &painter;
        renderer.SetColor(255, 0, 0, 255);
        renderer.DrawRectangle(0.9f, 0.9f, 10.6f, 10.6f);
    }
    QImage expected = blank();
    {
        QPainter painter(&expected);
        painter.setPen(QColor(255, 0, 0));
        QRect const r(QPoint(0, 0), QPoint(9, 9));
        painter.drawRects(&r, 1);
    }
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(drawn.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(drawn.pixel(5, 5), qRgb(255, 255, 255));
}

TEST(RendererQt, PointsTakeTheirOwnColoursAndNoPointsLeaveThePen)
{
    QImage drawn = blank();
    QPainter painter(&drawn);
    RendererQt renderer;
    renderer.mpPainter = &painter;
    QPen const before(QColor(1, 2, 3), 3.0);
    painter.setPen(before);
    renderer.DrawPoints(RendererPoints());
    EXPECT_EQ(painter.pen(), before);

    RendererPoints points;
    points.mXY = {3.7f, 4.2f, 10.0f, 12.9f};
    points.mColors = {255, 0, 0, 255, 0, 255, 0, 255}; // blue, then green
    points.mCount = 2;
    renderer.DrawPoints(points);
    painter.end();
    EXPECT_EQ(drawn.pixel(3, 4), qRgb(0, 0, 255));
    EXPECT_EQ(drawn.pixel(10, 12), qRgb(0, 255, 0));
}

TEST(RendererQt, ScreenQueriesAndNoSizeLimit)
{
    RendererQt renderer;
    EXPECT_EQ(renderer.GetMaxSize(), INT_MAX);
    EXPECT_GT(renderer.GetScreenWidth(), 0);
    EXPECT_GT(renderer.GetScreenHeight(), 0);
    EXPECT_GE(renderer.GetScreenPixelRatio(), 1);
    renderer.DrawRectangle(0, 0, 5, 5); // no painter: nothing happens
    EXPECT_EQ(renderer.mWidth, 0);
}

} // namespace
