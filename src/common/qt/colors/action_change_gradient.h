#pragma once

#include <QColor>

#include <memory>
#include <optional>

#include "undo/action.h"

class Gradient;

// What a gradient action restores through: the colour panel's setters that
// record no new undo step, each running its work on the GUI thread.
class GradientUndoTarget
{
public:
    virtual ~GradientUndoTarget();
    virtual void SetGradientWithoutUndo(Gradient const& gradient) = 0;
    virtual void SetBasicColorWithoutUndo(QColor const& color) = 0;
};

// A change of the colour panel: of its gradient (isGradient) or of its basic
// colour, kept as the states before and after. Merging keeps the first
// "before" and takes the last "after"; a run that ends where it began is not
// valid, and the undo stack drops it.
class ActionChangeGradient : public Action
{
public:
    ActionChangeGradient(GradientUndoTarget* panel, bool isGradient);
    ~ActionChangeGradient() override;

    void SetGradientOld(Gradient const& gradient);
    void SetGradientNew(Gradient const& gradient);
    void SetColorOld(QColor const& color);
    void SetColorNew(QColor const& color);

    void Undo() override;
    void Redo() override;
    void PrintName() const override;
    int GetType() const override;
    int WorksOnLayerWithId() const override;
    void MergeWith(Action* other) override;
    bool IsMergableWith(Action* other) override;
    bool IsValid() const override;

    bool IsGradient() const { return mIsGradient; }
    Gradient const* GetGradientOld() const { return mpGradientOld.get(); }
    Gradient const* GetGradientNew() const { return mpGradientNew.get(); }
    std::optional<QColor> GetColorOld() const { return mColorOld; }
    std::optional<QColor> GetColorNew() const { return mColorNew; }

private:
    void Restore(std::unique_ptr<Gradient> const& gradient, std::optional<QColor> const& color);

    GradientUndoTarget* mpPanel; // not owned
    bool mIsGradient;
    std::unique_ptr<Gradient> mpGradientOld;
    std::unique_ptr<Gradient> mpGradientNew;
    std::optional<QColor> mColorOld;
    std::optional<QColor> mColorNew;
};
