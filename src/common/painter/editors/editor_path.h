#pragma once

#include "common/painter/editors/bounding_box_editable_object.h"
#include "common/painter/editors/editor_path_paint_params.h"
#include "common/painter/editors/string_vec.h"
#include "common/painter/editors/mouse.h"
#include "parameters/callbacks.h"
#include "parameters/coord2d.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <vector>

class QThread;
struct AffineTransformMapper;

struct EditorPoint
{
    float x = 0;
    float y = 0;
    float pressure = 0;
    // Corner angles in degrees; 0 until computed.
    float angle = 0;
    float angle_wide = 0;
    // 1 for a key point: an anchor shown to the user and bounding a drag.
    std::uint8_t is_snap = 0;
    std::uint8_t is_helper = 0;
    // Buttons held here; 0 ends the replayed stroke at this point.
    std::int32_t mbut = 0;
    std::int32_t type = 0;
};

// One entry of the table a falloff drag uses: a point and its path length
// from the grabbed point.
struct EditorPathDistPoint
{
    std::int32_t index = 0;
    float distance = 0;
};

// The stroke of an editable layer with all it takes to paint it again from
// scratch. Owned by the painter thread: every change is made there (the GUI
// side queues its edits through the painter).
class EditorPath : public BoundingBoxEditableObject
{
public:
    EditorPath();
    // Without the paint-parameter listener of a default path.
    EditorPath(EditorPath const& other);
    // Listeners are never copied. Notifies when the copy changed something.
    EditorPath& operator=(EditorPath const& other);
    ~EditorPath() override = default;

    // Point positions, strings, pointer, quality, seed, view scale and paint
    // parameters; not pressure or flags, not the curve.
    bool operator==(EditorPath const& other) const;
    bool operator!=(EditorPath const& other) const { return !(*this == other); }

    void AddOnChangeCallback(QThread* thread, std::function<void()> const& function, bool call_now);

    void AppendPoint(EditorPoint const& point);
    void AppendPoint(int type, int mbut, Coord2d<float> position, float pressure);
    void InsertPoint(int index, EditorPoint const& point);
    void RemovePoint(int index);
    // The caller rebuilds the curve after a batch of these two.
    void MovePoint(int index, Coord2d<float> const& delta);
    void SetPointIsSnap(int index, std::uint8_t value);
    void Clear();

    void SetStrings(StringVec const& strings);
    // The source in view coordinates, mapped to the canvas by the view's
    // inverse transform.
    void SetStringsFromView(StringVec const& source, AffineTransformMapper const& viewToCanvas);
    void SetMouse(Mouse const& mouse);
    void SetMouseFromView(Mouse const& source, AffineTransformMapper const& viewToCanvas);
    void TranslateMouse(Coord2d<float> delta);
    void TranslateStringsAndMouse(Coord2d<float> delta);
    void SetSilentChanges(bool silent) { silent_changes = silent; }

    // Ten samples of the centripetal cubic per segment through the points
    // whose is_snap is at least minimum, then the last of them.
    static void UpdateCurve(std::vector<EditorPoint> const& points, std::vector<Coord2d<float>>& curve,
                            std::uint8_t minimum);
    void UpdateCurve() { UpdateCurve(points, curve, 0); }

    BoundingBox<float> GetBoundingBox() override;
    BoundingBox<float> GetBoundingBoxRotated(Coord2d<int> pivot, bool centred, float angle) override;
    void MoveBy(Coord2d<float> delta) override;
    void RotateScale(float s, float angle, Coord2d<float> centre) override;
    void ScaleAxis(int axis, float s, float angle, Coord2d<float> centre) override;

    // With scale, the old area inside oldBorder maps onto the new one placed
    // at newBorder; without, the stroke stays centred on the new full size.
    void Resize(int oldWidth, int oldHeight, int width, int height, bool scale, int oldBorder, int newBorder);

    // Shaping of the point list as a whole.
    void UpdatePointAngles();
    void UpdatePointAnglesWide();
    void SelectKeyPoints(float scale);
    void ComputeDistPoints(int index, std::vector<EditorPathDistPoint>& table, float scale);
    void MovePointSmooth(std::vector<EditorPathDistPoint> const& table, int index, Coord2d<float> delta);
    static Coord2d<float> CosineFalloff(Coord2d<float> delta, float t);
    static Coord2d<float> ExpFalloff(Coord2d<float> delta, float d, float w, float p);
    static void GetPointsNear(int radius, std::uint8_t minimum, std::vector<EditorPoint> const& points,
                              std::vector<int>& out, Coord2d<float> position);
    static void GetNeighbourRuns(std::vector<EditorPoint> const& points, int index, std::vector<int>& left,
                                 std::vector<int>& right);

    // Tells the listeners of a change made to the fields directly.
    void NotifyChanged();

    std::vector<EditorPoint> points;
    std::vector<Coord2d<float>> curve;
    std::vector<float> segment_lengths;
    StringVec first_frame_string;
    Mouse first_frame_mouse;
    Callbacks_Impl<CallbacksMode::THREAD_TARGETED> on_change;
    bool full_quality = true;
    std::uint32_t string_seed = 0;
    float viewport_scale = 1.0f;
    // While set, the owner's listener ignores changes (a repaint of its own).
    bool silent_changes = false;
    EditorPathPaintParams paint_params;

private:
    void FillSegmentLengths(float scale);
};

// "points count:" n " string seed:" seed " paint params:" and the parameters.
std::ostream& operator<<(std::ostream& os, EditorPath const& path);
