#pragma once

#include "common/painter/images/image.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/viewport/viewport.h"
#include "test_support.h"

#include <QRectF>

#include <memory>
#include <vector>

// A viewport over a real canvas of width x height, sized to the view and
// with its first render done.
struct ViewFixture
{
    ViewFixture(int canvasWidth, int canvasHeight, int viewWidth, int viewHeight,
                std::function<bool()> freeMemory = {})
        : mCanvas(std::make_unique<Canvas>("", float(canvasWidth), float(canvasHeight)))
        , mViewport(std::make_unique<Viewport>(mCanvas.get(), nullptr, std::move(freeMemory)))
    {
        mViewport->Resize(viewWidth, viewHeight, 0, 0);
        Settle();
    }

    // Runs the pending update, if any, and what it queued.
    void Settle()
    {
        process_events_until([this] { return !mViewport->mUpdateScheduled.load(); }, 2000);
    }

    // Queues a change and lets the update run.
    template <class F>
    void Apply(F const& change)
    {
        change(*mViewport);
        Settle();
    }

    double Scale() const { return mViewport->mTransform.sx; }
    double Angle() const { return mViewport->mTransform.angle; }

    std::unique_ptr<Canvas> mCanvas;
    std::unique_ptr<Viewport> mViewport;
};

// The rectangles a viewport announces through Updated.
struct UpdatedRecorder
{
    explicit UpdatedRecorder(Viewport* viewport)
    {
        QObject::connect(viewport, &Viewport::Updated, [this](QRectF r) { mRects.push_back(r); });
    }

    int count() const { return int(mRects.size()); }

    std::vector<QRectF> mRects;
};
