#pragma once

#include <optional>

#include "undo/action.h"

class Painter;

// A change of the canvas sample factor (1 is full size). Consecutive changes
// merge into one from the first old factor to the last new one; one that
// ends where it began is not valid.
class ActionChangeSampleFactor : public Action
{
public:
    explicit ActionChangeSampleFactor(Painter* painter);

    void SetSampleFactorOld(float factor) { mSampleFactorOld = factor; }
    void SetSampleFactorNew(float factor) { mSampleFactorNew = factor; }

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override;
    int WorksOnLayerWithId() const override { return -1; }
    void MergeWith(Action* other) override;
    bool IsMergableWith(Action* other) override;
    // Both factors set and different.
    bool IsValid() const override;

    Painter* const mpPainter;
    std::optional<float> mSampleFactorOld;
    std::optional<float> mSampleFactorNew;
};
