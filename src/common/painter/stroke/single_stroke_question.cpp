#include "common/painter/stroke/single_stroke_question.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/mouse.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/images/image.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/painter_interface.h"
#include "common/painter/tools/tool_manager.h"
#include "parameters/exec_in_thread.h"
#include "parameters/scoped_guard.h"

namespace {

struct AskerState
{
    QMutex mutex;
    SingleStrokeAsker asker;
};

AskerState& asker_state()
{
    static AskerState* const state = new AskerState;
    return *state;
}

SingleStrokeAsker current_asker()
{
    AskerState& state = asker_state();
    QMutexLocker lock(&state.mutex);
    return state.asker;
}

void reset_box(BoundingBoxEditor* box)
{
    if (!box)
        return;
    box->mAngle = 0;
    box->mScale = 1.0f;
    box->mScaleX = 1.0f;
    box->mScaleY = 1.0f;
}

} // namespace

SingleStrokeAsker set_single_stroke_asker(SingleStrokeAsker asker)
{
    AskerState& state = asker_state();
    QMutexLocker lock(&state.mutex);
    std::swap(state.asker, asker);
    return asker;
}

void discard_single_stroke(LayerEditable* layer, LayerManager* layers)
{
    if (!layer)
        return;
    if (layer->mpPath)
        layer->mpPath->Clear();
    reset_box(layer->mpPathBoxEditor);
    reset_box(layer->mpStringBoxEditor);
    if (Image* const image = layer->mpImage) {
        image->Fill(ColorA8(0, 0, 0, 0));
        image->Update(BoundingBox<int>(0, 0, image->mWidth - 1, image->mHeight - 1));
    }
    if (layers)
        layers->RequestFullRedraw();
    layer->SetDirty(false);
}

bool ask_before_second_stroke(PainterInterface& painter, QObject* lifetime, bool editorBusy, Layer* layer)
{
    ToolManager* const tools = painter.GetBrushManager();
    Mouse const* const mouse = painter.GetMouse();
    if (!tools || tools->mActiveId != ToolId::TINDRA || !mouse || mouse->mButtons != Mouse::LEFT_BUTTON)
        return false;
    if (!tools->mCanDraw || editorBusy)
        return false;
    auto* const editable = dynamic_cast<LayerEditable*>(layer);
    if (!editable || !editable->IsVisible() || !editable->mpPath || editable->mpPath->points.empty())
        return false;
    tools->ForceStopDrawing();
    int const layerId = editable->GetId();
    // The painter is reached only while its object lives.
    QPointer<QObject> const guarded(lifetime);
    PainterInterface* const target = &painter;
    exec_in_gui_thread([guarded, target, layerId] {
        if (!guarded)
            return;
        SingleStrokeAsker const asker = current_asker();
        int answer = 0;
        {
            target->Pause();
            ScopedGuard const resume([guarded, target] {
                if (guarded)
                    target->Resume();
            });
            answer = asker ? asker() : 0;
        }
        if (answer != 1 || !guarded)
            return;
        target->Exec([guarded, target, layerId] {
            LayerManager* const layers = guarded ? target->GetLayerManager() : nullptr;
            if (layers)
                discard_single_stroke(dynamic_cast<LayerEditable*>(layers->GetLayer(layerId)), layers);
        }, "");
    }, "");
    return true;
}
