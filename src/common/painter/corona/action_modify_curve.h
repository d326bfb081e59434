#pragma once

#include <memory>
#include <vector>

#include "animation/animation_manager.h"
#include "undo/action.h"

class Parameter;
class PainterQtInterface;

// An edit of one animation curve (the keyframes of a Corona field's
// position) in the curve editor: complete copies of the captured keyframes
// before and after it, the keyframe at one frame or, for frame -1, every
// keyframe of the parameter.
//
// The copies live in a record shared with the work the action hands to
// other threads, so that the undo stack may delete the action at any time:
// posted work holds the record or plain copies, never the action. The
// capture and the reset run on the painter thread, which owns the
// keyframes; only the activation of the field editor goes to the GUI thread.
class ActionModifyCurve : public Action
{
public:
    using Curve = std::vector<std::unique_ptr<Keyframe>>;

    // What the action and its posted work share.
    struct Record
    {
        Parameter* mpParameter = nullptr;
        int mFrame = -1;
        Curve mCurveOld;
        Curve mCurveNew;
        // The last drag step moved a point with its handles (not a handle).
        bool mMovedPoint = false;
    };

    ActionModifyCurve(PainterQtInterface* painter, Parameter* parameter, int frame);
    ~ActionModifyCurve() override;

    // The curve before the edit, captured on the painter thread.
    void Start();
    // The curve after the edit, captured on the painter thread; a further
    // call replaces the previous capture.
    void Finish();

    void Undo() override;
    void Redo() override;
    void PrintName() const override {}
    int GetType() const override;
    int WorksOnLayerWithId() const override { return -1; }
    bool IsValid() const override;

    // Writes a stored curve back into the animation model: values and flag
    // of every stored keyframe whose frame still holds one, and its handles
    // unless the edit moved the point. Keyframes are neither made nor
    // removed. Then shows the field editor, on the GUI thread.
    static void ResetCurve(PainterQtInterface* painter, Record const& record, Curve const& curve);
    // Copies of the parameter's keyframes: the one at frame, or all for -1.
    static void StoreCurve(Parameter* parameter, int frame, Curve& curve);

    std::shared_ptr<Record> const mpRecord;

private:
    PainterQtInterface* const mpPainter;
};
