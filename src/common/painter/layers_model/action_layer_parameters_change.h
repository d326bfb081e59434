#pragma once

#include "parameters/parameters.h"
#include "undo/action.h"

#include <iosfwd>
#include <vector>

class PainterInterface;

// A change of one layer's parameters (opacity, blend mode, ...), kept as two
// full copies of the layer's registry, before and after. Consecutive changes
// of the same parameters of the same layer merge into one step.
class ActionLayerParametersChange : public Action
{
public:
    // Copies the layer's parameters as they are before the change.
    ActionLayerParametersChange(Parameters<LayerParameterIds::Enum>& parameters, PainterInterface* painter,
                                int layerId);
    ~ActionLayerParametersChange() override;

    // Copies the layer's parameters as they are after the change.
    void Finish(Parameters<LayerParameterIds::Enum>& parameters);

    // Nothing when the layer is gone.
    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override;
    int WorksOnLayerWithId() const override { return mLayerId; }
    void MergeWith(Action* other) override;
    // Only changes of the same layer merge: a merged step keeps this layer's
    // id and would write the other layer's values into it.
    bool IsMergableWith(Action* other) override;
    // Some parameter differs between the two copies.
    bool IsValid() const override;
    std::ostream& Print(std::ostream& out) const override;

    // Ids of the parameters the change altered, in increasing id.
    std::vector<int> ChangedIds() const;

    Parameters<LayerParameterIds::Enum> mParametersOld;
    Parameters<LayerParameterIds::Enum> mParametersNew;
    PainterInterface* mpPainter;
    int mLayerId;

private:
    void Apply(Parameters<LayerParameterIds::Enum>* values);
};
