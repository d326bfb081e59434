#pragma once

#include <QColor>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "common/painter/layers/layers_test_support.h"
#include "common/painter/tools/aquarelle_engines_hooks.h"
#include "common/painter/tools/tool_manager.h"
#include "common/core/color_qt.h"
#include "common/core/gradient.h"
#include "fake_painter.h"
#include "fluid/fluid_engine.h"

// A fluid engine whose wet colour is a table: a colour per pixel, set by the
// test. It records the threads it is read from.
class WetStub : public FluidEngine
{
public:
    WetStub(int width, int height)
        : FluidEngine(width, height, nullptr)
    {
    }

    bool Init() override { return true; }
    bool Step(int, Image*, int) override { return true; }
    void* Layer_GetData(FluidEngine_LayerType::Enum, int) override { return nullptr; }

    unsigned int GetPixelColor(int x, int y) override
    {
        QMutexLocker lock(&mMutex);
        mReaders.push_back(QThread::currentThread());
        auto const it = mColours.find(y * GetWidth() + x);
        return it == mColours.end() ? 0u : color_to_word(it->second);
    }

    void Set(int x, int y, ColorA8P colour) { mColours[y * GetWidth() + x] = colour; }

    std::vector<QThread*> Readers()
    {
        QMutexLocker lock(&mMutex);
        return mReaders;
    }

    std::map<int, ColorA8P> mColours;

private:
    QMutex mMutex;
    std::vector<QThread*> mReaders;
};

class FluidWithEngine : public FakeFluid
{
public:
    FluidEngine* GetEngine() override { return mpEngine; }

    FluidEngine* mpEngine = nullptr;
};

// A tool manager that is the watercolour brush manager as the picker sees it.
class EnginesManager : public ToolManager, public AquarelleEnginesHooks
{
public:
    using ToolManager::ToolManager;

    void FlagEnginesColorChanged() override { ++mFlags; }

    int mFlags = 0;
};

// A painter with an artwork: canvas, layer manager, fluid engine, palette,
// the user interface's colour hooks recorded, and its thread the test's.
class ArtworkPainter : public FakePainter
{
public:
    ArtworkPainter(int width, int height)
        : mHost(width, height)
        , mLayers(&mHost)
        , mEngine(width, height)
        , mManager(this)
    {
        mWetFluid.mpEngine = &mEngine;
    }

    QThread* thread() const override { return mpThread; }
    Canvas* GetCanvas() override { return &mHost.mCanvas; }
    LayerManager* GetLayerManager() override { return mHasLayers ? &mLayers : nullptr; }
    FluidInterface* GetFluid() override { return &mWetFluid; }
    ToolManager* GetBrushManager() override { return &mManager; }
    bool IsArtworkInitialized() const override { return mInitialized; }

    Gradient GetGradient() const override
    {
        if (!mHasGradient)
            throw std::bad_function_call();
        return mGradient;
    }

    void SetBasicColor(QColor const& colour) override
    {
        mBasicColors.push_back(colour);
        mPalette.mColor = qcolor_to_color(colour);
    }

    void EmitColorClick(QColor const& colour) override { mClicks.push_back(colour); }

    TestHost mHost;
    LayerManager mLayers;
    WetStub mEngine;
    FluidWithEngine mWetFluid;
    EnginesManager mManager;
    QThread* mpThread = QThread::currentThread();
    bool mHasLayers = true;
    bool mInitialized = true;
    bool mHasGradient = true;
    Gradient mGradient;
    std::vector<QColor> mBasicColors;
    std::vector<QColor> mClicks;
};
