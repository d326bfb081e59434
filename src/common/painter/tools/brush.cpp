#include "common/painter/tools/brush.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <iostream>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/images/image.h"
#include "common/painter/images/image_one_frame.h"
#include "parameters/diagnostics.h"
#include "parameters/parameter_number.h"

Brush::Brush(ToolId::Enum id, Mouse const* mouse, int width, int height)
    : Tool(id)
    , mpMouse(mouse)
    , mWidth(width)
    , mHeight(height)
{
    mpWacomPressureParameter = std::make_unique<ParameterFloat>(&mWacomPressure, 0, "Brush::mWacomPressure", 0.f, 1.f,
                                                                0.f);
}

Brush::~Brush()
{
    if (mStatistics.IsEmpty() || !developer_notes_enabled(lcStatistics()))
        return;
    QMutexLocker lock(&iostream_mutex());
    std::cerr << mStatistics << std::endl;
}

void Brush::SetImage(Image* image)
{
    mpImage = image;
    if (image) {
        mWidth = image->mWidth;
        mHeight = image->mHeight;
    }
}

void Brush::SetImageOneFrame(ImageOneFrame* frame)
{
    mpImageOneFrame = frame;
    if (frame) {
        mWidth = frame->mWidth;
        mHeight = frame->mHeight;
    }
}

float Brush::GetPressure() const
{
    return mpWacomPressureParameter->mValue;
}

void Brush::StartDrawing()
{
    mChangedBox = BoundingBox<int>();
    mDrawing = true;
    mStepCount = 0;
    mPressureReceived = false;
    mNoPenInput = true;
    mDrawingStartedCallbacks.Process("");
}

void Brush::Update(AffineTransformMapper const& view)
{
    if (mFpsTime.isValid())
        mFps = 1000.f / float(mFpsTime.restart());
    else
        mFpsTime.start();
    mStepCount += 1;
    mWacomPressurePrevious = mWacomPressure;
    mpWacomPressureParameter->UpdateTargetVar();
    // A step before the painter set the targets keeps the size it has.
    if (mpImage) {
        mWidth = mpImage->mWidth;
        mHeight = mpImage->mHeight;
    }
    UpdateInternal(view);
    if (!mDrawing)
        mIdleStepCallbacks.Process("");
}

void Brush::AddDrawingStartedCallback(QThread* thread, std::function<void()> const& function, bool callNow)
{
    mDrawingStartedCallbacks.Add("", thread, function, callNow && mDrawing);
}

void Brush::AddIdleStepCallback(QThread* thread, std::function<void()> const& function, bool callNow)
{
    mIdleStepCallbacks.Add("", thread, function, callNow && !mDrawing);
}

void Brush::StopDrawing()
{
    StopDrawingInternal();
}

void Brush::StopDrawingInternal()
{
    mDrawing = false;
    mpWacomPressureParameter->SetOutputValue(0.f);
    mpWacomPressureParameter->UpdateTargetVar();
    mWacomPressurePrevious = 0;
}

bool Brush::IsDrawing() const
{
    return mDrawing;
}

void Brush::Draw() {}

namespace {

// The shape's box widened to whole pixels; empty for no shape.
BoundingBox<int> whole_pixel_box(BrushCursorShape const* shape)
{
    if (!shape || shape->mBox.IsEmpty())
        return BoundingBox<int>();
    return BoundingBox<int>(int(std::floor(shape->mBox.x0)), int(std::floor(shape->mBox.y0)),
                            int(std::ceil(shape->mBox.x1)), int(std::ceil(shape->mBox.y1)));
}

} // namespace

BoundingBox<int> Brush::GetCursorBoundingBox(Coord2d<float> position, AffineTransformMapper const& view)
{
    return whole_pixel_box(GenerateCursor(position, GetCursorScale(view)));
}

BoundingBox<int> Brush::DrawCursor(QPainter* painter, Coord2d<float> position, AffineTransformMapper const& view,
                                   Image const* background, int outsideColor)
{
    BrushCursorShape const* shape = GenerateCursor(position, GetCursorScale(view));
    if (!shape)
        return BoundingBox<int>();

    QPen pen;
    pen.setWidth(1);
    for (int i = 0; i < shape->mCount; ++i) {
        float const x = shape->mPoints[2 * i];
        float const y = shape->mPoints[2 * i + 1];
        bool light = false;
        if (background && x > 0 && y > 0 && x < background->mWidth && y < background->mHeight) {
            ColorA8 const& c = background->mpPixels[int(y) * background->mWidth + int(x)];
            light = int(c.b) + int(c.g) + int(c.r) > 500;
        }
        pen.setColor(light ? QColor(0, 0, 0, 255) : QColor(255, 255, 255, 255));
        painter->setPen(pen);
        painter->drawPoint(int(x), int(y));
    }
    return whole_pixel_box(shape);
}

float Brush::GetCursorScale(AffineTransformMapper const& view) const
{
    return float(view.sx);
}

void Brush::IncreaseBrushSize() {}

void Brush::DecreaseBrushSize() {}

void Brush::SetPressure(float pressure)
{
    mPressureReceived = true;
    mpWacomPressureParameter->SetOutputValue(pressure);
}

BrushCursorShape const* Brush::GenerateCursor(Coord2d<float>, float)
{
    return nullptr;
}

void Brush::StartDrawingInternal(AffineTransformMapper const&) {}
