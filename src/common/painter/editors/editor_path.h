#pragma once

#include "common/painter/editors/bounding_box_editable_object.h"
#include "common/painter/editors/string_vec.h"
#include "parameters/callbacks.h"
#include "parameters/coord2d.h"

#include <functional>
#include <vector>

class QThread;

// One editable vector stroke: its control points, the string part and the
// listeners told after every change. The editable layer owns one.
class EditorPath : public BoundingBoxEditableObject
{
public:
    EditorPath() = default;
    // Copies the stroke; the listeners stay with each path.
    EditorPath& operator=(EditorPath const& other);
    EditorPath(EditorPath const&) = delete;

    void AddOnChangeCallback(QThread* thread, std::function<void()> const& function, bool call_now);

    // Empties the stroke and tells the listeners.
    void Clear();
    // To a new artwork size: with scale, by the ratio of the new to the old
    // size without the borders, else moved by half the size difference.
    void Resize(int oldWidth, int oldHeight, int width, int height, bool scale, int oldBorder, int newBorder);

    BoundingBox<float> GetBoundingBox() override;
    BoundingBox<float> GetBoundingBoxRotated(Coord2d<int> pivot, bool centred, float angle) override;
    void MoveBy(Coord2d<float> delta) override;
    void RotateScale(float factor, float angle, Coord2d<float> centre) override;
    void ScaleAxis(int axis, float factor, float angle, Coord2d<float> centre) override;

    // Tells the listeners of a change made to the fields directly.
    void NotifyChanged();

    std::vector<Coord2d<float>> mPoints;
    float mStrokeScale = 1.0f;
    StringVec mStringVec;
    // While set, the owner's listener ignores changes (a repaint of its own).
    bool mSuppressCallbacks = false;

private:
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> mOnChangeCallbacks;
};
