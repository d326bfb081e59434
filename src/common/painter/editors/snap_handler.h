#pragma once

#include "parameters/coord2d.h"

#include <memory>
#include <vector>

class ParameterCoord2f;
class QPainter;
class Viewport;

// A read-write handle on one point that a snap may move, in canvas units.
class SnappedObjectInterface
{
public:
    virtual ~SnappedObjectInterface() = default;
    virtual Coord2d<float> GetValue() = 0;
    virtual void SetValue(Coord2d<float> const& value) = 0;
};

using SnappedObjects = std::vector<std::shared_ptr<SnappedObjectInterface>>;

class SnappedCoord2dF : public SnappedObjectInterface
{
public:
    explicit SnappedCoord2dF(std::shared_ptr<Coord2d<float>> point)
        : mpPoint(std::move(point))
    {
    }
    Coord2d<float> GetValue() override { return *mpPoint; }
    void SetValue(Coord2d<float> const& value) override { *mpPoint = value; }

    std::shared_ptr<Coord2d<float>> mpPoint;
};

// A parameter's point; a write tells the parameter's listeners when the
// value differs from the one last told.
class SnappedParamCoord2dF : public SnappedObjectInterface
{
public:
    explicit SnappedParamCoord2dF(ParameterCoord2f* parameter)
        : mpParameter(parameter)
    {
    }
    Coord2d<float> GetValue() override;
    void SetValue(Coord2d<float> const& value) override;

    ParameterCoord2f* mpParameter;
};

struct SnappedPointD
{
    double x = 0;
    double y = 0;
};

class SnappedPointF : public SnappedObjectInterface
{
public:
    explicit SnappedPointF(std::shared_ptr<SnappedPointD> point)
        : mpPoint(std::move(point))
    {
    }
    Coord2d<float> GetValue() override { return Coord2d<float>(float(mpPoint->x), float(mpPoint->y)); }
    void SetValue(Coord2d<float> const& value) override
    {
        mpPoint->x = value.x;
        mpPoint->y = value.y;
    }

    std::shared_ptr<SnappedPointD> mpPoint;
};

// Snaps points onto guide lines (vertical lines at canvas x, horizontal ones
// at canvas y) and, when asked, onto the viewport grid, within a fixed
// on-screen distance; remembers the line it snapped to as the active guide
// of that axis and draws the active guides across the view.
//
// The delta forms take a proposed move of the handler's points and return
// the snapped move; the objects forms move the points themselves. A snap on
// one axis sets or clears that axis's guide and leaves the other. A disabled
// handler changes nothing and keeps its guides. GUI thread; no lock.
class SnapHandlerInterface
{
public:
    // snapDistance: logical pixels at 72 DPI.
    SnapHandlerInterface(Viewport* viewport, float snapDistance);
    virtual ~SnapHandlerInterface() = default;

    // Built afresh on every call.
    virtual std::vector<float> GetLinesX() = 0;
    virtual std::vector<float> GetLinesY() = 0;
    // The points to snap, in a fixed order (the earlier wins a tie).
    virtual SnappedObjects GetSnappedObjects() = 0;

    void ClearGuides();
    void DrawGuides(QPainter& painter);

    Coord2d<float> SnapDeltaX(Coord2d<float> move);
    Coord2d<float> SnapDeltaY(Coord2d<float> move);
    Coord2d<float> SnapDeltaXY(Coord2d<float> move);
    void SnapObjectsX();
    void SnapObjectsY();
    void SnapObjectsXY();

    // The nearest of the lines to any of the coordinates, strictly closer
    // than threshold; the first coordinate, then the first line, wins ties.
    struct NearestLine
    {
        bool found = false;
        float correction = 0; // line - coordinate
        int coordIndex = -1;
        int lineIndex = -1;
    };
    static NearestLine FindNearestLine(std::vector<float> const& coords, std::vector<float> const& lines,
                                       float threshold);

    // The snap distance in canvas units at the view's zoom.
    float GetThreshold() const;

    Viewport* mpViewport;
    float mSnapDistance;
    bool mHasGuideX = false;
    float mGuideX = 0;
    bool mHasGuideY = false;
    float mGuideY = 0;
    float mOffsetX = 0;
    float mOffsetY = 0;
    bool mEnabled = true;
    bool mSnapToGrid = false;

private:
    // Snaps the objects moved by move on the chosen axes; stores the offsets
    // and returns the corrections.
    Coord2d<float> Snap(SnappedObjects const& objects, Coord2d<float> move, bool xAxis, bool yAxis);
    float SnapAxis(SnappedObjects const& objects, float moveComponent, bool xAxis, float threshold);
    Coord2d<float> SnapDelta(Coord2d<float> move, bool xAxis, bool yAxis);
    void SnapObjects(bool xAxis, bool yAxis);
};

// The canvas edges and the edges of the area inside the border, along x (or
// y): 0, b f, (W - b) f, W f for a canvas image W pixels wide, border b,
// sample factor f. The box editor's and the transform overlay's lines.
std::vector<float> canvas_edge_lines(Viewport* viewport, bool xAxis);
