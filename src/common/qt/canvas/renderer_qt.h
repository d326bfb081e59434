#pragma once

#include "common/painter/viewport/renderer.h"

class QPainter;

// The renderer over a QPainter. The canvas widget keeps its size equal to
// its own; a user of the drawing operations first gives it the painter.
class RendererQt : public Renderer
{
public:
    RendererQt() = default;

    void DrawRectangle(float x, float y, float width, float height) override;
    void DrawPoints(RendererPoints const& points) override;
    void Reserved1() override {}
    void SetColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a) override;
    int GetScreenWidth() override;
    int GetScreenHeight() override;
    int GetScreenPixelRatio() override;
    // No limit of its own.
    int GetMaxSize() override;
    void Reserved2() override {}

    int mWidth = 0;
    int mHeight = 0;
    // Not owned; the drawing operations do nothing without one.
    QPainter* mpPainter = nullptr;
};
