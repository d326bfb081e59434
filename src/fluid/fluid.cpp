#include "fluid/fluid.h"

#include <QThread>
#include <string>

#include "common/painter/layers/layer_manager.h"
#include "fluid/fluid_engine.h"
#include "fluid/fluid_step_gate.h"
#include "parameters/parameter_bool.h"
#include "parameters/parameter_color.h"
#include "parameters/parameter_number.h"
#include "parameters/parameter_string.h"

namespace {

int register_fluid_action_type()
{
    return qRegisterMetaType<FluidActionType::Enum>("FluidActionType::Enum");
}

int const kFluidActionTypeId = register_fluid_action_type();

} // namespace

Fluid::Fluid() : mOverlaySnapshot(std::make_shared<FluidOverlaySnapshot>()), mAlive(this)
{
    (void)kFluidActionTypeId;
    mParams.ResetToDefaults(true);
}

Fluid::~Fluid()
{
    mAlive.Release();
}

void Fluid::SetEngine(FluidEngine* engine)
{
    mpEngine = engine;
    if (engine) {
        engine->mpOwner = this;
        engine->SetPictureHold(mPictureHold);
        engine->SetOverlaySnapshot(mOverlaySnapshot);
    }
}

void Fluid::DrawDebugOverlay(QPainter* painter, AffineTransformMapper const& viewToCanvas,
                             AffineTransformMapper const& canvasToView, QPointF const& pointer)
{
    draw_fluid_debug_overlay(painter, *mOverlaySnapshot, viewToCanvas, canvasToView, pointer, mDebugOverlayMode);
}

void Fluid::SetPictureHold(std::function<bool()> hold)
{
    mPictureHold = std::move(hold);
    if (mpEngine)
        mpEngine->SetPictureHold(mPictureHold);
}

void Fluid::CatchUpPicture()
{
    if (mpEngine && mpOutputImage)
        mpEngine->CatchUpPicture(mpOutputImage);
}

bool Fluid::IsPictureHeld() const { return mpEngine && mpEngine->IsPictureHeld(); }

void Fluid::SetLayerManager(LayerManager* manager)
{
    mpLayerManager = manager;
    if (!manager)
        return;
    OwnerAlive<Fluid>::Handle const self = mAlive.GetHandle();

    // Another layer's pigment weight changed: the sum of the other wet layers is stale.
    manager->AddLayerParameterChangedCallback(
        CALLBACKS_ANY_THREAD,
        [self, manager](int layerId, Parameter* parameter) {
            Fluid* const fluid = self.Get();
            if (!fluid || !fluid->mpEngine || !parameter)
                return;
            if (layerId != manager->GetCurrentLayerId() && parameter->mId < 2)
                fluid->mpEngine->SetOtherLayersChanged();
        },
        false);
    manager->AddLayersChangedCallback(
        CALLBACKS_ANY_THREAD,
        [self] {
            Fluid* const fluid = self.Get();
            if (fluid && fluid->mpEngine)
                fluid->mpEngine->SetOtherLayersChanged();
        },
        false);

    // The background follows the paper colour while the paper shows.
    Parameters<FluidParameterIds::Enum>& registry = *mParams.mParameters;
    ParameterColor* const color = registry.GetColor(FluidParameterIds::mPaperColor);
    ParameterBool* const visible = registry.GetBool(FluidParameterIds::mPaperVisible);
    // A change made on another thread arrives later, posted; by then the
    // controller may be gone.
    color->mOnChangeCallbacksTyped.Add(
        "Fluid", thread(),
        [self](ParameterColor* p) {
            Fluid* const fluid = self.Get();
            if (!fluid)
                return;
            // While the paper is hidden the background stays transparent.
            bool const shown = fluid->mParams.mParameters->GetBool(FluidParameterIds::mPaperVisible)->mValue;
            fluid->OnPaperChanged(shown ? p->mValue : ColorA8(0, 0, 0, 0));
        },
        true, color);
    visible->mOnChangeCallbacksTyped.Add(
        "Fluid", thread(),
        [self](ParameterBool* p) {
            Fluid* const fluid = self.Get();
            if (!fluid)
                return;
            ColorA8 const paper = fluid->mParams.mParameters->GetColor(FluidParameterIds::mPaperColor)->mValue;
            fluid->OnPaperChanged(p->mValue ? paper : ColorA8(0, 0, 0, 0));
        },
        true, visible);
}

void Fluid::OnPaperChanged(ColorA8 background)
{
    if (mpLayerManager)
        mpLayerManager->SetBackgroundColor(background);
    if (mpEngine)
        mpEngine->UpdateAll();
}

void Fluid::Update(int mode)
{
    if (!mpOutputImage || !mpEngine)
        return;

    // A parameter differs from the variable it mirrors exactly when copying
    // it over changes that variable; comparing across the copy, which runs
    // under the registry's lock, sees every change once.
    std::string const paperFile = mParams.mPaperFilename;
    bool const paperTile = mParams.mPaperTile;
    bool const paperVisible = mParams.mPaperVisible;
    float const paperScale = mParams.mPaperScale;
    ColorA8 const paperColor = mParams.mPaperColor;
    bool const showWater = mParams.showWater;

    mParams.mParameters->UpdateTargetVars();

    bool const reload = paperFile != mParams.mPaperFilename || paperTile != mParams.mPaperTile
                        || !(paperScale == mParams.mPaperScale);
    if (reload || paperVisible != mParams.mPaperVisible || paperColor != mParams.mPaperColor
        || showWater != mParams.showWater)
        mpEngine->UpdateAll();
    if (reload)
        mpEngine->LoadPaper();
    FluidStepGate::Step const stepping;
    mDebugCount = mpEngine->Update(mpOutputImage, mode, mDebugPlane);
}

void Fluid::DrawLayerOnCanvas(Canvas* canvas, int position, BoundingBox<int> const& box,
                              ImageOneFrame_PixelsIndicesIterator const* pixels)
{
    if (!mpEngine || !mpLayerManager)
        return;
    mpEngine->DrawLayerOnCanvasCallbackSync(canvas, position, mpLayerManager->GetLayersCount(), box, pixels);
}
