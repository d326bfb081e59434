#pragma once

#include <array>
#include <iosfwd>

#include "common/painter/editors/bounding_box_editable_object.h"
#include "parameters/coord2d.h"

struct AffineTransformMapper;

// One state of the Tindra particle chain: positions, velocities and masses of
// a fixed 301 particles, one array per quantity, no heap memory. The
// simulation and the transforms act on all 301; the boxes, the equality and
// the mapped positions only on the first mCount.
class StringVec : public BoundingBoxEditableObject
{
public:
    static constexpr int CAPACITY = 301;

    // Count 301, every entry 0.
    StringVec();
    // Positions through the affine part of t, velocities scaled by its x
    // scale (not rotated), masses copied.
    StringVec(StringVec const& other, AffineTransformMapper const& t);
    StringVec(StringVec const& other);
    StringVec& operator=(StringVec const& other);
    ~StringVec() override = default;

    // The five arrays, all 301 entries; not the count.
    void CopyArraysFrom(StringVec const& other);

    // Stored states come from files: a count outside 0…301 is brought into
    // it, so that nothing reads past the arrays.
    void SetCount(int count);

    bool operator==(StringVec const& other) const;
    bool operator!=(StringVec const& other) const { return !(*this == other); }

    // The first count positions through the affine part of t; (0, 0) beyond.
    std::array<Coord2d<float>, CAPACITY> MapPositions(AffineTransformMapper const& t) const;

    BoundingBox<float> GetBoundingBox() override;
    BoundingBox<float> GetBoundingBoxRotated(Coord2d<int> pivot, bool centred, float angle) override;
    void MoveBy(Coord2d<float> delta) override;
    void RotateScale(float divisor, float angle, Coord2d<float> centre) override;
    void ScaleAxis(int axis, float divisor, float angle, Coord2d<float> centre) override;

    float x[CAPACITY];
    float y[CAPACITY];
    float vx[CAPACITY];
    float vy[CAPACITY];
    float mass[CAPACITY];
    int mCount = CAPACITY;

    // The count as an index bound, whatever was written to mCount directly.
    int UsedCount() const { return mCount < 0 ? 0 : (mCount > CAPACITY ? CAPACITY : mCount); }
};

// A line per particle below the count: "[i]" and x, y, vx, vy, mass, each
// after a tab.
std::ostream& operator<<(std::ostream& os, StringVec const& s);
