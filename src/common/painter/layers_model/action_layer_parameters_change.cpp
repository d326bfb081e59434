#include "common/painter/layers_model/action_layer_parameters_change.h"

#include "common/painter/layers/layer.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/painter_interface.h"
#include "undo/action_type.h"

#include <ostream>

namespace {

void print_registry(std::ostream& out, Parameters<LayerParameterIds::Enum> const& registry)
{
    registry.ForEachParameter([&out](LayerParameterIds::Enum, Parameter* parameter) { out << *parameter << "\n"; });
}

} // namespace

ActionLayerParametersChange::ActionLayerParametersChange(Parameters<LayerParameterIds::Enum>& parameters,
                                                         PainterInterface* painter, int layerId)
    : Action(ActionType::ACTION_LAYER_PARAMETERS_CHANGE)
    , mpPainter(painter)
    , mLayerId(layerId)
{
    mOpenForMerging = true;
    mParametersOld.SetValuesFrom(&parameters);
}

ActionLayerParametersChange::~ActionLayerParametersChange()
{
    mParametersNew.Clear();
    mParametersOld.Clear();
}

void ActionLayerParametersChange::Finish(Parameters<LayerParameterIds::Enum>& parameters)
{
    mParametersNew.SetValuesFrom(&parameters);
}

void ActionLayerParametersChange::Apply(Parameters<LayerParameterIds::Enum>* values)
{
    LayerManager* const layers = mpPainter ? mpPainter->GetLayerManager() : nullptr;
    Layer* const layer = layers ? layers->GetLayer(mLayerId) : nullptr;
    if (!layer)
        return;
    layer->GetParameters().SetValuesFrom(values);
}

void ActionLayerParametersChange::Undo()
{
    Apply(&mParametersOld);
}

void ActionLayerParametersChange::Redo()
{
    Apply(&mParametersNew);
}

int ActionLayerParametersChange::GetType() const
{
    return ActionType::ACTION_LAYER_PARAMETERS_CHANGE;
}

std::vector<int> ActionLayerParametersChange::ChangedIds() const
{
    std::vector<int> changed;
    mParametersOld.ForEachParameter([&](LayerParameterIds::Enum id, Parameter* old) {
        std::shared_ptr<Parameter> const now = mParametersNew.ShareParameter(id);
        if (!now || !old->HasSameValueAs(now.get()))
            changed.push_back(int(id));
    });
    return changed;
}

void ActionLayerParametersChange::MergeWith(Action* other)
{
    auto* const newer = dynamic_cast<ActionLayerParametersChange*>(other);
    if (!newer)
        return;
    mParametersNew.SetValuesFrom(&newer->mParametersNew);
}

bool ActionLayerParametersChange::IsMergableWith(Action* other)
{
    auto* const newer = dynamic_cast<ActionLayerParametersChange*>(other);
    if (!newer || newer->mLayerId != mLayerId)
        return false;
    std::vector<int> const mine = ChangedIds();
    std::vector<int> const theirs = newer->ChangedIds();
    return mine.empty() || theirs.empty() || mine == theirs;
}

bool ActionLayerParametersChange::IsValid() const
{
    return !mParametersOld.HasSameValuesAs(&mParametersNew);
}

std::ostream& ActionLayerParametersChange::Print(std::ostream& out) const
{
    Action::Print(out);
    out << " mLayerId:" << mLayerId << " mParametersOld:" << std::endl;
    print_registry(out, mParametersOld);
    out << " mParametersNew:" << std::endl;
    print_registry(out, mParametersNew);
    return out;
}
