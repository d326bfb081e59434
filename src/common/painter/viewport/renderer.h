#pragma once

#include <vector>

// Points with one colour each, for Renderer::DrawPoints: the i-th point is
// (mXY[2i], mXY[2i + 1]); its colour is mColors[4i .. 4i + 3] in the order
// blue, green, red, alpha.
struct RendererPoints
{
    std::vector<float> mXY;
    std::vector<unsigned char> mColors;
    int mCount = 0;
};

// The canvas view's drawing surface: primitive drawing with a current colour
// and what the screen offers. The canvas widget owns the one instance.
class Renderer
{
public:
    virtual ~Renderer() = default;

    virtual void Init() {}
    // The integer rectangle ((int)x, (int)y) - ((int)x + (int)width - 1,
    // (int)y + (int)height - 1), outlined with the current colour.
    virtual void DrawRectangle(float x, float y, float width, float height) = 0;
    virtual void DrawPoints(RendererPoints const& points) = 0;
    virtual void Reserved1() = 0;
    virtual void SetColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a) = 0;
    virtual int GetScreenWidth() = 0;
    virtual int GetScreenHeight() = 0;
    virtual int GetScreenPixelRatio() = 0;
    // The largest picture side the renderer accepts.
    virtual int GetMaxSize() = 0;
    virtual void Reserved2() = 0;
};
