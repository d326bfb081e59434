#pragma once

#include <algorithm>
#include <cfloat>
#include <deque>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "common/painter/images/palette.h"
#include "common/painter/tools/brush.h"
#include "common/painter/tools/brush_aquarelle_hooks.h"
#include "common/painter/tools/painter_interface.h"
#include "fluid/fluid_interface.h"
#include "parameters/parameters.h"

// The fluid controller's parameters, as far as the tools touch them.
class FakeFluid : public FluidInterface
{
public:
    FakeFluid()
    {
        mParameters.AddParameter(FluidParameterIds::showWater,
                                 new ParameterBool(&mShowWater, FluidParameterIds::showWater,
                                                   "FluidParameterIds::showWater", false));
    }

    Parameters<FluidParameterIds::Enum>* GetFluidParameters() override { return &mParameters; }

    ParameterBool* ShowWater() { return mParameters.GetBool(FluidParameterIds::showWater); }

    bool mShowWater = false;
    Parameters<FluidParameterIds::Enum> mParameters;
};

// A brush that counts its steps and can show a cursor of given points.
class FakeBrush : public Brush
{
public:
    explicit FakeBrush(ToolId::Enum id, Mouse const* mouse = nullptr, int width = 64, int height = 48)
        : Brush(id, mouse, width, height)
    {
    }

    void UpdateParams() override {}
    void UpdateInternal(AffineTransformMapper const&) override
    {
        ++mInternalSteps;
        mStepsSeen.push_back(mStepCount);
    }
    void StartDrawingInternal(AffineTransformMapper const&) override { ++mStartsInternal; }
    void IncreaseBrushSize() override { ++mSizeSteps; }
    void DecreaseBrushSize() override { --mSizeSteps; }

    BrushCursorShape const* GenerateCursor(Coord2d<float>, float zoom) override
    {
        mLastZoom = zoom;
        return mHasCursor ? &mCursor : nullptr;
    }

    // Makes the cursor the given x, y pairs.
    void SetCursorPoints(std::vector<float> const& points)
    {
        mHasCursor = true;
        mCursor.mPoints = points;
        mCursor.mCount = int(points.size() / 2);
        mCursor.mBox = BoundingBox<float>(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
            mCursor.mBox.x0 = std::min(mCursor.mBox.x0, points[i]);
            mCursor.mBox.y0 = std::min(mCursor.mBox.y0, points[i + 1]);
            mCursor.mBox.x1 = std::max(mCursor.mBox.x1, points[i]);
            mCursor.mBox.y1 = std::max(mCursor.mBox.y1, points[i + 1]);
        }
    }

    int mInternalSteps = 0;
    int mStartsInternal = 0;
    int mSizeSteps = 0;
    std::vector<int> mStepsSeen;
    bool mHasCursor = false;
    float mLastZoom = -1;
};

// The one id of a paint medium's registry that the tools use.
namespace FakePaintIds {
enum Enum : int
{
    LOADING_TYPE = 14,
};
}

// A watercolour brush as the tool manager sees it: a size parameter and, for
// the paint media, a loading.
class FakeAquarelleBrush : public FakeBrush, public BrushAquarelleHooks
{
public:
    explicit FakeAquarelleBrush(ToolId::Enum id, bool hasLoading = true)
        : FakeBrush(id)
        , mSize(&mSizeValue, 0, "BrushAquarelleParameterIds::SIZE", 1.f, 100.f, 25.f)
    {
        if (hasLoading)
            mParameters.AddParameter(FakePaintIds::LOADING_TYPE,
                                     new ParameterEnumTarget<LoadingType::Enum>(&mLoading, FakePaintIds::LOADING_TYPE,
                                                                                "LOADING_TYPE", LoadingType::NORMAL));
    }

    ParameterFloat* GetBrushSizeParam() override { return &mSize; }
    ParameterEnum* GetLoadingTypeParameter() override { return mParameters.GetEnum(FakePaintIds::LOADING_TYPE); }

    float mSizeValue = 0;
    ParameterFloat mSize;
    LoadingType::Enum mLoading = LoadingType::NORMAL;
    Parameters<FakePaintIds::Enum> mParameters;
};

// The painter as the tools see it: a buffer of queued events that the test
// drains when it plays the painter thread, a palette and a fluid controller.
class FakePainter : public PainterInterface
{
public:
    BrushAquarelleHooks* GetBrushAquarellePaintWatercolor() override { return mpWatercolor; }
    BrushAquarelleHooks* GetBrushAquarellePaintAcrylic() override { return mpAcrylic; }
    Palette* GetPalette() override { return &mPalette; }
    FluidInterface* GetFluid() override { return &mFluid; }

    void PushToEventsBuffer(EventsBuffer::Event const& event) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mEvents.push_back(event);
        mKinds.push_back(event.mType);
    }

    // Runs the queued events in order (newest first with lastFirst, as when
    // an event posted from another thread arrives late); returns how many ran.
    int Drain(bool lastFirst = false)
    {
        int count = 0;
        for (;;) {
            EventsBuffer::Event event;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                if (mEvents.empty())
                    return count;
                if (lastFirst) {
                    event = mEvents.back();
                    mEvents.pop_back();
                } else {
                    event = mEvents.front();
                    mEvents.pop_front();
                }
            }
            event.mFunction();
            ++count;
        }
    }

    int Queued()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return int(mEvents.size());
    }

    Palette mPalette;
    FakeFluid mFluid;
    BrushAquarelleHooks* mpWatercolor = nullptr;
    BrushAquarelleHooks* mpAcrylic = nullptr;
    std::vector<int> mKinds;

private:
    std::mutex mMutex;
    std::deque<EventsBuffer::Event> mEvents;
};
